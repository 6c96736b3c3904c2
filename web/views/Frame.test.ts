import 'fake-indexeddb/auto';
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LocalDatabase, store } from '../store';
import Frame from './Frame.svelte';

// The sidebar and the bottom bar both list the tabs; either one will do.
const tab = (label: string) => screen.getAllByRole('button', { name: new RegExp(label) })[0];
const description = () => screen.getByLabelText('Description') as HTMLInputElement;

afterEach(() => vi.restoreAllMocks());

describe('Frame', () => {
  it('shows the four tabs in order in both lists, each with its drawn icon, the dashboard active', () => {
    render(Frame);
    for (const nav of screen.getAllByRole('navigation')) {
      const buttons = [...nav.querySelectorAll('button')];
      expect(buttons.map((b) => b.textContent?.trim())).toEqual(['Dashboard', 'Saisie', 'Import', 'Historique']);
      // No glyph is left to a font: each icon is a path, hidden from screen readers.
      const icons = buttons.map((b) => b.querySelector('svg'));
      expect(icons.map((svg) => svg?.getAttribute('aria-hidden'))).toEqual(['true', 'true', 'true', 'true']);
      expect(new Set(icons.map((svg) => svg?.querySelector('path')?.getAttribute('d'))).size).toBe(4);
    }
    expect(tab('Dashboard').getAttribute('aria-current')).toBe('page');
    expect(screen.getByText('Tableau de bord')).toBeTruthy();
  });

  it('creates a view afresh on a change of tab and keeps it when its tab is clicked again', async () => {
    render(Frame);
    await fireEvent.click(tab('Saisie'));
    await fireEvent.input(description(), { target: { value: 'Loyer' } });

    await fireEvent.click(tab('Saisie'));
    expect(description().value).toBe('Loyer');

    await fireEvent.click(tab('Dashboard'));
    expect(screen.queryByLabelText('Description')).toBeNull();
    await fireEvent.click(screen.getAllByRole('button', { name: /Saisie/ })[1]);
    expect(description().value).toBe('');
  });

  it('shows a saved entry on the dashboard of its cycle', async () => {
    render(Frame);
    await fireEvent.click(tab('Saisie'));
    await fireEvent.input(screen.getByLabelText('Montant'), { target: { value: '12.5' } });
    await fireEvent.input(description(), { target: { value: 'Café' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Enregistrer la dépense' }));
    await fireEvent.click(tab('Dashboard'));
    expect(screen.getByText('Dépenses').nextElementSibling?.textContent).toBe('13 €');
    expect(screen.getByText('Restaurant divers')).toBeTruthy();
  });

  it('warns while the latest save has failed, until a later one succeeds', async () => {
    render(Frame);
    const record = { date: '', cycle: '', description: 'x', montant: -1, panier: 'Envie', sousCategorie: 'Autre' };
    const save = vi.spyOn(LocalDatabase.prototype, 'save').mockRejectedValue(new Error('disque plein'));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    store.add(record);
    await store.flush();
    expect((await screen.findByRole('alert')).textContent).toContain('Sauvegarde échouée');

    save.mockResolvedValue();
    store.add(record);
    await store.flush();
    await vi.waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });
});
