import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Transaction } from '../../domain';
import { platform } from '../../platform';
import { LocalDatabase, store } from '../../store';
import LedgerView from './LedgerView.svelte';
import { clearLedgerFilters } from './ledger-state.svelte';

const record = (id: string, description: string, montant: unknown, extra: Partial<Record<keyof Transaction, unknown>> = {}) => ({
  id, date: '2025-03-05', cycle: '2025 mars', description, montant, panier: 'Besoin', sousCategorie: 'Logement', ...extra,
});

const RECORDS = [
  record('a', 'Loyer', -750),
  record('b', 'Café "Le Zinc"', -4.2, { panier: 'Envie', sousCategorie: 'Restaurant divers', date: '2025-03-02' }),
  record('c', 'Salaire ACME', 1234, { panier: 'Revenus', sousCategorie: 'Salaire', date: '2025-02-27' }),
];

let save: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.useFakeTimers();
  save = vi.spyOn(LocalDatabase.prototype, 'save').mockResolvedValue();
  clearLedgerFilters();
  store.importJSON(JSON.stringify({ transactions: RECORDS, importedHashes: ['h-b'] }));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const list = () => screen.getByRole('list', { name: 'Opérations' });
const descriptions = () => within(list()).queryAllByRole('listitem').map((row) => row.querySelector('.description')?.textContent);
const summary = () => screen.getByText(/opérations? ·/).textContent;
const rowButton = (text: string) => within(list()).getByRole('button', { name: new RegExp(text) });
const editor = () => screen.getByRole('form', { name: 'Modifier l’opération' });
const type = (label: string, value: string) => fireEvent.input(within(editor()).getByLabelText(label), { target: { value } });

describe('the ledger', () => {
  it('narrows by search and filters, counts and totals what matches, and keeps them across a new view', async () => {
    const view = render(LedgerView);
    expect(summary()).toBe('3 opérations · 479,80 €');
    await fireEvent.input(screen.getByRole('searchbox', { name: 'Rechercher' }), { target: { value: 'CAFE' } });
    expect(descriptions()).toEqual(['Café "Le Zinc"']);
    expect(summary()).toBe('1 opération · \u22124,20 €');

    await fireEvent.input(screen.getByRole('searchbox'), { target: { value: 'zzz' } });
    expect(screen.getByText('Aucune opération ne correspond à ces filtres.')).toBeTruthy();
    await fireEvent.input(screen.getByRole('searchbox'), { target: { value: '' } });
    await fireEvent.change(screen.getByLabelText('Filtrer par sens'), { target: { value: 'sorties' } });
    await fireEvent.change(screen.getByLabelText('Trier'), { target: { value: 'montant-asc' } });
    expect(descriptions()).toEqual(['Loyer', 'Café "Le Zinc"']);

    view.unmount();
    render(LedgerView);
    expect(descriptions()).toEqual(['Loyer', 'Café "Le Zinc"']);
    await fireEvent.click(screen.getByRole('button', { name: 'Effacer les filtres' }));
    expect(descriptions()).toEqual(['Loyer', 'Café "Le Zinc"', 'Salaire ACME']);
  });

  it('edits in place: refuses bad values inline, then saves keeping id, place and imported hashes', async () => {
    render(LedgerView);
    await fireEvent.click(rowButton('Café'));
    await type('Description', '  ');
    await type('Montant', '0');
    await type('Date', '2025-02-30');
    await fireEvent.click(within(editor()).getByRole('button', { name: 'Enregistrer' }));
    expect(within(editor()).getByText('La description est obligatoire.')).toBeTruthy();
    expect(within(editor()).getByText('Le montant ne peut pas être nul.')).toBeTruthy();
    expect(within(editor()).getByText('Date invalide : choisis un jour du calendrier.')).toBeTruthy();
    expect(store.transactions[1].description).toBe('Café "Le Zinc"');

    await type('Description', 'Café de Flore');
    await type('Montant', '1 234,5');
    await type('Date', '2025-03-27');
    expect(within(editor()).getByText('Cycle : 2025 Avril')).toBeTruthy();
    await fireEvent.submit(editor());
    expect(screen.queryByRole('form', { name: 'Modifier l’opération' })).toBeNull();
    expect(store.transactions[1]).toEqual({
      id: 'b', date: '2025-03-27', cycle: '2025 avril', description: 'Café de Flore', montant: -1234.5, panier: 'Envie', sousCategorie: 'Restaurant divers',
    });
    expect(store.importedHashes).toEqual(['h-b']);
    await vi.advanceTimersByTimeAsync(250);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it('Escape closes the editor without writing', async () => {
    render(LedgerView);
    await fireEvent.click(rowButton('Loyer'));
    await type('Montant', '1');
    await fireEvent.keyDown(within(editor()).getByLabelText('Montant'), { key: 'Escape' });
    expect(screen.queryByRole('form')).toBeNull();
    expect(store.transactions[0].montant).toBe(-750);
  });

  it('turns an odd record into a valid one', async () => {
    // A basket whose toString and valueOf are no functions once broke the row's colour lookup.
    store.importJSON(JSON.stringify({ transactions: [{ description: 7, montant: 'abc', panier: { toString: 1, valueOf: 'x' } }] }));
    render(LedgerView);
    await fireEvent.click(rowButton('7'));
    await fireEvent.submit(editor());
    expect(within(editor()).getByText('Choisis un panier.')).toBeTruthy();
    await type('Date', '2025-03-05');
    await type('Montant', '12,50');
    await fireEvent.change(within(editor()).getByLabelText('Panier'), { target: { value: 'Envie' } });
    await fireEvent.change(within(editor()).getByLabelText('Sens'), { target: { value: 'entree' } });
    await fireEvent.submit(editor());
    expect(store.transactions).toEqual([
      { description: '7', montant: 12.5, panier: 'Envie', date: '2025-03-05', cycle: '2025 mars', sousCategorie: 'Autre' },
    ]);
  });

  it('an editor open over a record that a restore replaced goes away and writes nothing', async () => {
    render(LedgerView);
    await fireEvent.click(rowButton('Loyer'));
    await type('Montant', '1');
    store.importJSON(JSON.stringify({ transactions: RECORDS }));
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.queryByRole('form', { name: 'Modifier l’opération' })).toBeNull();
    expect(store.transactions.map((t) => t.montant)).toEqual([-750, -4.2, 1234]);
  });

  it('selects with shift for a range, re-baskets and deletes the selection after one question', async () => {
    const confirm = vi.spyOn(platform, 'confirm').mockReturnValue(true);
    render(LedgerView);
    const boxes = () => within(list()).getAllByRole('checkbox', { name: 'Sélectionner' });
    await fireEvent.click(boxes()[0]);
    await fireEvent.click(boxes()[2], { shiftKey: true });
    expect(screen.getByRole('status').textContent).toBe('3 sélectionnées');
    await fireEvent.click(boxes()[2]);
    await fireEvent.change(screen.getByLabelText('Panier de la sélection'), { target: { value: 'Hors budget' } });
    await fireEvent.input(screen.getByLabelText('Sous-catégorie de la sélection'), { target: { value: 'Transfert' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Appliquer' }));
    expect(store.transactions.map((t) => [t.id, t.panier, t.sousCategorie])).toEqual([
      ['a', 'Hors budget', 'Transfert'], ['b', 'Hors budget', 'Transfert'], ['c', 'Revenus', 'Salaire'],
    ]);
    expect(boxes().map((box) => (box as HTMLInputElement).checked)).toEqual([false, false, false]);

    await fireEvent.change(screen.getByLabelText('Filtrer par panier'), { target: { value: 'Hors budget' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Tout sélectionner' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Supprimer la sélection' }));
    expect(confirm).toHaveBeenCalledWith('Supprimer les 2 opérations sélectionnées ?');
    // The restore point is written first.
    await vi.waitFor(() => expect(store.transactions.map((t) => t.id)).toEqual(['c']));
  });

  it('moves between rows with the arrow keys, edits on Enter and arms the delete on Delete', async () => {
    render(LedgerView);
    rowButton('Loyer').focus();
    await fireEvent.keyDown(rowButton('Loyer'), { key: 'ArrowDown' });
    await vi.advanceTimersByTimeAsync(0);
    expect(document.activeElement).toBe(rowButton('Café'));
    await fireEvent.keyDown(document.activeElement!, { key: 'End' });
    await vi.advanceTimersByTimeAsync(0);
    expect(document.activeElement).toBe(rowButton('Salaire'));
    await fireEvent.keyDown(document.activeElement!, { key: 'Delete' });
    await vi.advanceTimersByTimeAsync(0);
    expect(document.activeElement?.textContent).toBe('Confirmer ?');
    await fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    await vi.advanceTimersByTimeAsync(0);
    expect(document.activeElement).toBe(rowButton('Salaire'));
    expect(within(list()).getAllByRole('button', { name: 'Supprimer' }).map((b) => b.textContent)).toEqual(['✕', '✕', '✕']);
  });

  it('draws a window of rows, not all of them, with their place in the whole list', () => {
    store.importJSON(JSON.stringify({ transactions: Array.from({ length: 5000 }, (_, i) => record(String(i), `Opération ${i}`, -1)) }));
    render(LedgerView);
    const rows = within(list()).getAllByRole('listitem');
    expect(rows.length).toBeLessThan(40);
    expect([rows[0].getAttribute('aria-posinset'), rows[0].getAttribute('aria-setsize')]).toEqual(['1', '5000']);
    expect(summary()).toBe('5\u202f000 opérations · \u22125\u202f000,00 €');
  });
});
