import 'fake-indexeddb/auto';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { platform } from '../../platform';
import { LocalDatabase, store } from '../../store';
import { guardLeaving } from '../shared/leave-guard';
import Frame from './Frame.svelte';

// The sidebar and the bottom bar both list the tabs; either one will do.
const tab = (label: string) => screen.getAllByRole('button', { name: new RegExp(label) })[0];
const description = () => screen.getByLabelText('Description') as HTMLInputElement;
// Every view but the dashboard loads its code on its first visit: the main region is busy until it is shown.
const openTab = async (button: HTMLElement) => {
  await fireEvent.click(button);
  await vi.waitFor(() => expect(screen.getByRole('main').getAttribute('aria-busy')).toBeNull(), { timeout: 10_000 });
};

// jsdom measures no sizes; the trend charts then draw at their default width.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

// The frame is shown with the document read, or painting the last save's figures until it is.
beforeAll(() => store.init());
afterEach(() => vi.restoreAllMocks());

describe('Frame', () => {
  it('shows the six tabs in order in both lists, each with its drawn icon, the dashboard active', () => {
    render(Frame);
    for (const nav of screen.getAllByRole('navigation')) {
      const buttons = [...nav.querySelectorAll('button')];
      expect(buttons.map((b) => b.textContent?.trim())).toEqual(['Dashboard', 'Tendances', 'Saisie', 'Import', 'Historique', 'Réglages']);
      // No glyph is left to a font: each icon is a path, hidden from screen readers.
      const icons = buttons.map((b) => b.querySelector('svg'));
      expect(icons.map((svg) => svg?.getAttribute('aria-hidden'))).toEqual(Array(6).fill('true'));
      expect(new Set(icons.map((svg) => svg?.querySelector('path')?.getAttribute('d'))).size).toBe(6);
    }
    expect(tab('Dashboard').getAttribute('aria-current')).toBe('page');
    expect(screen.getByText('Tableau de bord')).toBeTruthy();
  });

  it('creates a view afresh on a change of tab and keeps it when its tab is clicked again', async () => {
    render(Frame);
    await openTab(tab('Saisie'));
    await fireEvent.input(description(), { target: { value: 'Loyer' } });

    await fireEvent.click(tab('Saisie'));
    expect(description().value).toBe('Loyer');

    await fireEvent.click(tab('Dashboard'));
    expect(screen.queryByLabelText('Description')).toBeNull();
    await openTab(screen.getAllByRole('button', { name: /Saisie/ })[1]);
    expect(description().value).toBe('');
  });

  it('stays on a view whose guard refuses to be left', async () => {
    render(Frame);
    const release = guardLeaving(() => false);
    try {
      await fireEvent.click(tab('Réglages'));
      expect(tab('Dashboard').getAttribute('aria-current')).toBe('page');
    } finally {
      release();
    }
    await openTab(tab('Réglages'));
    expect(tab('Réglages').getAttribute('aria-current')).toBe('page');
  });

  it('shows a saved entry on the dashboard of its cycle', async () => {
    render(Frame);
    await openTab(tab('Saisie'));
    await fireEvent.input(screen.getByLabelText('Montant'), { target: { value: '12.5' } });
    await fireEvent.input(description(), { target: { value: 'Café' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Enregistrer la dépense' }));
    await fireEvent.click(tab('Dashboard'));
    expect(screen.getByText('Dépenses').nextElementSibling?.textContent).toBe('13 €');
    expect(screen.getByText('Restaurant divers')).toBeTruthy();
  });

  it('opens the dashboard on the cycle clicked in a trend chart; the tab itself opens it on its own choice', async () => {
    vi.spyOn(platform, 'now').mockReturnValue(new Date(2025, 2, 10));
    const income = (cycle: string, montant: number) =>
      ({ id: cycle, date: '', cycle, description: 'x', montant, panier: 'Revenus', sousCategorie: 'Salaire' });
    store.restore({ ...store.document(), transactions: [income('2025 mars', 300), income('2025 février', 200)] });
    render(Frame);
    await fireEvent.click(tab('Tendances'));
    const chart = await screen.findByRole('group', { name: /^Revenus, dépenses/ }, { timeout: 10_000 });
    await fireEvent.click(within(chart).getByRole('button', { name: /^2025 Février :/ }));

    const cycle = () => screen.getByRole('combobox', { name: 'Cycle' }) as HTMLSelectElement;
    expect(cycle().value).toBe('2025 février');
    expect(screen.getByText('Revenus').nextElementSibling?.textContent).toBe('200 €');
    await fireEvent.click(tab('Saisie'));
    await fireEvent.click(tab('Dashboard'));
    expect(cycle().value).toBe('');
  });

  it('draws the trends once behind the dashboard after loading the views, out of reach, then drops them', async () => {
    const { container } = render(Frame);
    const warm = () => container.querySelector('main [inert][aria-hidden="true"]');
    // Drawn for one frame only: testing-library's wait looks at every change of the page, where a poll could miss it.
    await waitFor(() => expect(warm()?.textContent).toContain('Tendances'), { timeout: 10_000 });
    expect(screen.queryByRole('heading', { name: 'Tendances' })).toBeNull();
    expect(screen.getByText('Tableau de bord')).toBeTruthy();
    await vi.waitFor(() => expect(warm()).toBeNull());
  }, 15_000);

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
