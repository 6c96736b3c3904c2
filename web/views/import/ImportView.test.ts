import { readFileSync } from 'node:fs';
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { prepareImport } from '../../import/preview';
import { platform } from '../../platform';
import { LocalDatabase, RestorePointArchive, store } from '../../store';
import ImportView from './ImportView.svelte';

const STATEMENT = readFileSync('web/import/fixtures/account-statement_en.csv', 'utf8');
const HEADER = 'Type,Product,Started Date,Completed Date,Description,Amount,Fee,Currency,State,Balance';
const NETFLIX = {
  id: 'n',
  date: '2024-02-03',
  cycle: '2024 janvier',
  description: 'Netflix.com',
  montant: -13.49,
  panier: 'Envie',
  sousCategorie: 'Abonnement',
};

const fileField = () => screen.getByLabelText(/Choisir le fichier du relevé/) as HTMLInputElement;
const zone = () => screen.getByRole('button', { name: /Choisir le fichier du relevé/ });
const cards = () => screen.queryAllByRole('article');
const cardDescriptions = () => cards().map((card) => card.querySelector('.description')?.textContent);
const button = (name: string | RegExp) => screen.getByRole('button', { name });
const text = (element: Element | null) => element?.textContent?.replace(/\s+/g, ' ').trim();
const tileTexts = () => [...document.querySelectorAll('.tile')].map(text);
const basketOf = (index: number) => within(cards()[index]).getByRole('combobox', { name: 'Panier' }) as HTMLSelectElement;
const subCategoryOf = (index: number) =>
  within(cards()[index]).getByRole('combobox', { name: 'Sous-catégorie' }) as HTMLInputElement;
const suggestionsOf = (field: HTMLInputElement) =>
  [...document.getElementById(field.getAttribute('list')!)!.querySelectorAll('option')].map((o) => o.value);

function restore(transactions: unknown[], importedHashes: string[] = []) {
  store.importJSON(JSON.stringify({ transactions, importedHashes }));
}

async function choose(text: string) {
  vi.mocked(platform.readText).mockResolvedValue(text);
  await fireEvent.change(fileField(), { target: { files: [new File([text], 'account-statement.csv')] } });
  await vi.advanceTimersByTimeAsync(0);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(LocalDatabase.prototype, 'save').mockResolvedValue();
  vi.spyOn(platform, 'readText');
  restore([]);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('ImportView', () => {
  it('starts on the file choice alone', () => {
    render(ImportView);
    expect(screen.getByRole('heading').textContent).toBe('Importer un relevé bancaire');
    expect(text(screen.getByText(/^Dépose le relevé/))).toBe(
      'Dépose le relevé exporté de ta banque : CSV (Revolut ou toute autre banque), OFX, QFX ou QIF. Les commerçants connus sont catégorisés automatiquement.',
    );
    expect(fileField().accept).toBe('.csv,.ofx,.qfx,.qif,text/csv');
    expect(tileTexts()).toEqual([]);
    expect(screen.getAllByRole('button')).toEqual([zone()]);
  });

  it('opens the file chooser from the zone, a button the keyboard reaches', async () => {
    render(ImportView);
    const open = vi.spyOn(fileField(), 'click').mockImplementation(() => {});
    zone().focus();
    expect(document.activeElement).toBe(zone());
    await fireEvent.click(zone());
    expect(open).toHaveBeenCalledTimes(1);
  });

  describe('with a statement whose Netflix row was imported before', () => {
    beforeEach(async () => {
      const netflixLine = STATEMENT.split('\n').filter((line) => line.includes('Netflix'));
      const [{ hash }] = prepareImport([HEADER, ...netflixLine].join('\n'), [], new Set()).rows;
      restore([NETFLIX], [hash]);
      render(ImportView);
      await choose(STATEMENT);
    });

    it('shows the counts, the period and one card per new row in mode "add"', () => {
      expect(tileTexts()).toEqual(['Lues 9', 'Auto 0', 'Suggérées 0', 'À catégoriser 4']);
      expect(text(screen.getByText(/^Période/))).toBe(
        'Période 2024-03-01 → 2024-03-25 · 1 déjà importées · 4 ignorées (non-EUR/non terminées)',
      );
      expect(button('Ajouter les nouvelles (4)').getAttribute('aria-pressed')).toBe('true');
      expect(button('Remplacer la période (5)').getAttribute('aria-pressed')).toBe('false');
      expect(cardDescriptions()).toEqual(['Salaire ACME', 'Boulangerie du Port', 'Café "Le Zinc", Paris', 'Metal plan fee']);
      expect(text(screen.getByText(/à revoir/))).toBe(
        '4 à revoir · les « Auto » sont en bas, déjà catégorisées.',
      );
      expect(button('Importer 4 transactions')).toBeTruthy();
      expect(screen.queryByText(/^⚠/)).toBeNull();
    });

    it('switching to "replace" shows every row and the warning, and leaves the tiles', async () => {
      await fireEvent.click(button(/^Remplacer la période/));
      expect(cards()).toHaveLength(5);
      expect(cardDescriptions()[4]).toBe('Netflix.com');
      expect(text(screen.getByText(/^⚠/))).toBe(
        '⚠ Les transactions existantes du 2024-03-01 au 2024-03-25 seront supprimées et remplacées par ce relevé (montants du relevé exacts).',
      );
      expect(button('Importer 5 transactions')).toBeTruthy();
      expect(button(/^Remplacer la période/).getAttribute('aria-pressed')).toBe('true');
      expect(tileTexts()).toEqual(['Lues 9', 'Auto 0', 'Suggérées 0', 'À catégoriser 4']);
      expect(screen.getByText(/à revoir/).textContent).toMatch(/^\s*4 à revoir/);

      await fireEvent.click(button(/^Ajouter les nouvelles/));
      expect(cards()).toHaveLength(4);
      expect(screen.queryByText(/^⚠/)).toBeNull();
    });

    it('keeps a restore point of the data before a replacing import only', async () => {
      const keep = vi.spyOn(RestorePointArchive.prototype, 'keep').mockResolvedValue();
      vi.spyOn(RestorePointArchive.prototype, 'list').mockResolvedValue([]);
      await fireEvent.click(button(/^Remplacer la période/));
      await fireEvent.click(button('Importer 5 transactions'));
      await vi.advanceTimersByTimeAsync(0);
      expect(keep).toHaveBeenCalledTimes(1);
      const [text, facts] = keep.mock.calls[0];
      expect(JSON.parse(text).transactions).toEqual([NETFLIX]);
      expect(facts).toMatchObject({ cause: 'avant import (remplacement)', count: 1 });
      // Netflix's February row lies outside the statement's period.
      expect(store.transactions).toHaveLength(6);

      await choose(STATEMENT);
      await fireEvent.click(button(/^Importer/));
      expect(keep).toHaveBeenCalledTimes(1);
    });

    it('keeps the status and the typed text when the basket changes, and commits the edits', async () => {
      expect(within(cards()[0]).getByText('À catégoriser')).toBeTruthy();
      const basket = basketOf(0);
      expect([...basket.options].map((o) => o.value)).toEqual([
        'Non catégorisé', 'Revenus', 'Besoin', 'Envie', 'Développement', 'Épargne', 'Hors budget',
      ]);
      expect(basket.value).toBe('Non catégorisé');
      expect(suggestionsOf(subCategoryOf(0))).toEqual([]);

      await fireEvent.input(subCategoryOf(0), { target: { value: 'Paie' } });
      await fireEvent.change(basket, { target: { value: 'Revenus' } });
      expect(basketOf(0).value).toBe('Revenus');
      expect(basketOf(0).style.color).toBe('rgb(34, 211, 238)');
      expect(subCategoryOf(0).value).toBe('Paie');
      expect(suggestionsOf(subCategoryOf(0))).toEqual(['Salaire', 'Remboursement', 'Vente', 'Cadeau']);
      expect(within(cards()[0]).getByText('À catégoriser')).toBeTruthy();
      expect(tileTexts()[3]).toBe('À catégoriser 4');

      await fireEvent.click(button('Importer 4 transactions'));
      expect(store.transactions[0]).toMatchObject({ description: 'Salaire ACME', panier: 'Revenus', sousCategorie: 'Paie' });
      expect(screen.getByRole('status').textContent).toBe('✓ 4 transactions importées.');
      expect(fileField()).toBeTruthy();
      expect(cards()).toEqual([]);
    });

    it('cancelling goes back to the file choice and leaves the store', async () => {
      const before = store.exportJSON();
      await fireEvent.click(button('Annuler'));
      expect(fileField()).toBeTruthy();
      expect(tileTexts()).toEqual([]);
      expect(screen.queryByRole('status')).toBeNull();
      expect(store.exportJSON()).toBe(before);
    });
  });

  it('offers "Importer 0 transactions" when every row was imported before, and commits nothing', async () => {
    render(ImportView);
    await choose(STATEMENT);
    await fireEvent.click(button('Importer 5 transactions'));
    await choose(STATEMENT);

    expect(cards()).toEqual([]);
    expect(screen.getByText(/à revoir/).textContent).toMatch(/^\s*0 à revoir/);
    expect(button('Ajouter les nouvelles (0)')).toBeTruthy();
    const confirm = button('Importer 0 transactions') as HTMLButtonElement;
    expect(confirm.disabled).toBe(false);
    await fireEvent.click(confirm);
    expect(screen.getByRole('status').textContent).toBe('✓ 0 transactions importées.');
    expect(store.transactions).toHaveLength(5);
  });

  it.each([
    ['an empty file', () => vi.mocked(platform.readText).mockResolvedValue(''), 'Fichier vide ou format non reconnu.'],
    [
      'a file that cannot be read',
      () => vi.mocked(platform.readText).mockRejectedValue(new Error('fichier introuvable')),
      'Erreur de lecture : fichier introuvable',
    ],
  ])('shows the error of %s under the drop zone until the next choice', async (_, prepare, error) => {
    render(ImportView);
    prepare();
    await fireEvent.change(fileField(), { target: { files: [new File([], 'x.csv')] } });
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.getByRole('alert').textContent).toBe(error);
    expect(tileTexts()).toEqual([]);

    await choose(STATEMENT);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(tileTexts()[0]).toBe('Lues 9');
  });

  it('gives rows sharing a hash their own card and list, and colours amounts by sign', async () => {
    render(ImportView);
    await choose(
      [
        HEADER,
        'CARD_PAYMENT,Current,2024-03-02,2024-03-02,Parking,-2.00,0.00,EUR,COMPLETED,',
        'CARD_PAYMENT,Current,2024-03-02,2024-03-02,Parking,-2.00,0.00,EUR,COMPLETED,',
        'TOPUP,Current,2024-03-03,2024-03-03,Remise,0.00,0.00,EUR,COMPLETED,',
      ].join('\n'),
    );
    await fireEvent.input(subCategoryOf(1), { target: { value: 'Stationnement' } });
    expect([subCategoryOf(0).value, subCategoryOf(1).value]).toEqual(['', 'Stationnement']);
    expect(new Set(cards().map((_, i) => subCategoryOf(i).getAttribute('list'))).size).toBe(3);

    const amounts = cards().map((card) => card.querySelector('.amount')!);
    expect(amounts.map((a) => a.textContent)).toEqual(['-2,00 €', '-2,00 €', '0,00 €']);
    expect(amounts.map((a) => a.classList.contains('negative'))).toEqual([true, true, false]);
  });

  it('learns from wrong-shaped restored records without failing, and leaves an unknown basket unselected', async () => {
    restore([
      { description: 42, montant: 'abc' },
      { date: '2024-01-01', panier: null },
      { id: 'i', date: '2024-01-05', description: 'Impots DGFIP', montant: -300, panier: 'Impôts', sousCategorie: 'Impôts' },
    ]);
    render(ImportView);
    await choose([HEADER, 'TRANSFER,Current,2024-03-04,2024-03-04,Impots DGFIP,-310.00,0.00,EUR,COMPLETED,'].join('\n'));
    expect(cardDescriptions()).toEqual(['Impots DGFIP']);
    expect(basketOf(0).selectedIndex).toBe(-1);
    expect(subCategoryOf(0).value).toBe('Impôts');

    await fireEvent.click(button('Importer 1 transactions'));
    expect(store.transactions[0]).toMatchObject({ panier: 'Impôts', montant: -310 });
  });

  describe('drop zone', () => {
    const file = () => new File([STATEMENT], 'account-statement.csv', { type: 'text/csv' });
    const transfer = (types: string[], files: File[] = []) => ({ dataTransfer: { types, files, dropEffect: 'none' } });

    it('shows that it accepts a dragged file and takes a dropped one like a chosen one', async () => {
      vi.mocked(platform.readText).mockResolvedValue(STATEMENT);
      render(ImportView);
      expect(await fireEvent.dragOver(zone(), transfer(['Files']))).toBe(false);
      expect(zone().classList.contains('dragging')).toBe(true);
      await fireEvent.dragLeave(zone());
      expect(zone().classList.contains('dragging')).toBe(false);

      const dropped = file();
      expect(await fireEvent.drop(zone(), transfer(['Files'], [dropped]))).toBe(false);
      await vi.advanceTimersByTimeAsync(0);
      expect(platform.readText).toHaveBeenCalledWith(dropped);
      expect(tileTexts()[0]).toBe('Lues 9');
    });

    it('lets a drag without files pass', async () => {
      render(ImportView);
      expect(await fireEvent.dragOver(zone(), transfer(['text/plain']))).toBe(true);
      expect(zone().classList.contains('dragging')).toBe(false);
    });
  });
});
