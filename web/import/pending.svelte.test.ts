import { readFileSync } from 'node:fs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG, type Transaction } from '../domain';
import { platform } from '../platform';
import { BudgetStore, RestorePointArchive } from '../store';
import { PendingImport } from './pending.svelte';

const fixtureBytes = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url));
const fixture = (name: string) => new Blob([fixtureBytes(name)]);

function record(description: string, date: string, extra: Partial<Transaction> = {}): Transaction {
  return { id: description, date, cycle: '', description, montant: -1, panier: 'Besoin', sousCategorie: 'Autre', ...extra };
}

async function pendingWith(transactions: Transaction[] = [], importedHashes: string[] = []) {
  const store = new BudgetStore({
    load: async () => ({ version: 1, transactions, config: DEFAULT_CONFIG, importedHashes }),
    save: async () => {},
  }, new RestorePointArchive());
  await store.init();
  return { store, pending: new PendingImport(store), commit: vi.spyOn(store, 'commitImport') };
}

type Deferred = { resolve: (text: string) => void; reject: (error: Error) => void };

const descriptions = (rows: readonly { description: string }[]) => rows.map((r) => r.description);

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('PendingImport', () => {
  it('previews a chosen statement in mode "add", with the history teaching the proposals', async () => {
    const { pending } = await pendingWith([record('Netflix.com', '2024-02-03', { panier: 'Envie', sousCategorie: 'Abonnement' })]);
    await pending.chooseFile(fixture('account-statement_en.csv'));
    expect(pending.error).toBe('');
    expect(pending.mode).toBe('add');
    expect(pending.preview).toMatchObject({ total: 9, ignored: 4, minDate: '2024-03-01', maxDate: '2024-03-25', counts: { todo: 4, suggested: 0, auto: 1 } });
    expect(pending.rows).toEqual(pending.preview?.rows);
    expect(descriptions(pending.visibleRows)).toEqual(['Salaire ACME', 'Boulangerie du Port', 'Café "Le Zinc", Paris', 'Metal plan fee', 'Netflix.com']);
    expect([pending.rowsToReview, pending.newRows]).toEqual([4, 5]);
  });

  it('reads a file starting with a byte-order mark like one without', async () => {
    const { pending } = await pendingWith();
    await pending.chooseFile(fixture('releve_fr.csv'));
    const plain = pending.rows;
    await pending.chooseFile(new Blob([new Uint8Array([0xef, 0xbb, 0xbf]), fixtureBytes('releve_fr.csv')]));
    expect(pending.rows).toEqual(plain);
  });

  it.each([
    ['an empty file', () => new Blob([]), 'Fichier vide ou format non reconnu.'],
    ['a header alone', () => new Blob(['Type,Completed Date,Description,Amount,State\n']), 'Fichier vide ou format non reconnu.'],
    ['a file that cannot be read', () => {
      vi.spyOn(platform, 'readText').mockRejectedValue(new Error('fichier introuvable'));
      return new Blob(['x']);
    }, 'Erreur de lecture : fichier introuvable'],
  ])('shows an error and drops the preview for %s', async (_, file, error) => {
    const { pending, store } = await pendingWith([record('Loyer', '2024-03-01')]);
    await pending.chooseFile(fixture('releve_fr.csv'));
    await pending.chooseFile(file());
    expect([pending.error, pending.preview, pending.rows]).toEqual([error, null, []]);
    expect(store.transactions).toHaveLength(1);
  });

  it.each([
    ['a statement', (older: Deferred) => older.resolve(fixtureBytes('account-statement_en.csv').toString())],
    ['an error', (older: Deferred) => older.reject(new Error('fichier introuvable'))],
  ])('keeps the later of two files chosen quickly when the older read ends last with %s', async (_, endOlder) => {
    const { pending } = await pendingWith();
    const reads: Deferred[] = [];
    vi.spyOn(platform, 'readText').mockImplementation(() => new Promise((resolve, reject) => reads.push({ resolve, reject })));
    const older = pending.chooseFile(new Blob(['older']));
    const newer = pending.chooseFile(new Blob(['newer']));
    reads[1].resolve(fixtureBytes('releve_fr.csv').toString());
    await newer;
    endOlder(reads[0]);
    await older;
    expect(pending.error).toBe('');
    expect(descriptions(pending.rows)).toContain('Carrefour City');
    expect(pending.preview?.total).toBe(5);
  });

  it('drops a read that ends after the import was cancelled', async () => {
    const { pending } = await pendingWith();
    const reads: Deferred[] = [];
    vi.spyOn(platform, 'readText').mockImplementation(() => new Promise((resolve, reject) => reads.push({ resolve, reject })));
    const read = pending.chooseFile(new Blob(['late']));
    pending.cancel();
    reads[0].resolve(fixtureBytes('releve_fr.csv').toString());
    await read;
    expect(pending.preview).toBeNull();
  });

  it('clears both messages when a file is chosen, and does nothing more without a file', async () => {
    const { pending } = await pendingWith();
    await pending.chooseFile(new Blob([]));
    await pending.chooseFile(undefined);
    expect([pending.error, pending.preview]).toEqual(['', null]);
    await pending.chooseFile(fixture('releve_fr.csv'));
    pending.confirm();
    await pending.chooseFile(null);
    expect(pending.success).toBe('');
  });

  it('labels cycles with the start day of the preview, and of the commit when it changed in between', async () => {
    const { pending, store } = await pendingWith();
    store.setCycleStartDay(15);
    await pending.chooseFile(fixture('account-statement_en.csv'));
    const cycles = (rows: readonly { date: string; cycle: string }[]) =>
      rows.map((row) => `${row.date} ${row.cycle}`).sort();
    expect(cycles(pending.visibleRows)).toEqual([
      '2024-03-01 2024 mars', '2024-03-03 2024 mars', '2024-03-15 2024 avril', '2024-03-16 2024 avril', '2024-03-25 2024 avril',
    ]);
    store.setCycleStartDay(1);
    pending.confirm();
    expect(new Set(store.transactions.map((t) => t.cycle))).toEqual(new Set(['2024 mars']));
  });

  it('adds the new rows as transactions, deep-copied, and marks them duplicates in the next import', async () => {
    const { pending, store, commit } = await pendingWith([record('Loyer', '2024-03-01')]);
    await pending.chooseFile(fixture('account-statement_en.csv'));
    const shown = pending.visibleRows;
    pending.confirm();
    expect(commit).toHaveBeenCalledWith(shown, undefined);
    expect(commit.mock.calls[0][0][0]).not.toBe(shown[0]);
    expect(pending.success).toBe('5 transactions importées.');
    expect([pending.preview, pending.rows]).toEqual([null, []]);
    expect(descriptions(store.transactions)).toEqual([...descriptions(shown), 'Loyer']);

    await pending.chooseFile(fixture('account-statement_en.csv'));
    expect(pending.preview).toMatchObject({ duplicates: 5, counts: { auto: 0, suggested: 0, todo: 0 } });
    expect([pending.visibleRows.length, pending.newRows, pending.rowsToReview]).toEqual([0, 0, 0]);
    pending.setMode('replace');
    expect(pending.visibleRows).toHaveLength(5);
  });

  it('commits both rows that share a hash and records the hash once', async () => {
    const { pending, store } = await pendingWith();
    await pending.chooseFile(new Blob(['Completed Date,Description,Amount,State\n2024-03-05,Uber,-5,COMPLETED\n2024-03-05,Uber,-5,COMPLETED']));
    pending.confirm();
    expect(store.transactions).toHaveLength(2);
    expect(store.importedHashes).toEqual(['2024-03-05|-5.00|uber|']);
  });

  it('replaces the statement period in mode "replace", bounds included', async () => {
    const history = ['2024-02-29', '2024-03-01', '2024-03-25', '2024-03-26', ''].map((date) => record(`old ${date}`, date));
    const { pending, store, commit } = await pendingWith(history);
    await pending.chooseFile(fixture('account-statement_en.csv'));
    pending.setMode('replace');
    pending.confirm();
    expect(commit).toHaveBeenCalledWith(expect.any(Array), { first: '2024-03-01', last: '2024-03-25' });
    expect(descriptions(store.transactions).slice(5)).toEqual(['old 2024-02-29', 'old 2024-03-26', 'old ']);
  });

  it('commits a statement a spreadsheet saved again with its dates as YYYY-MM-DD, in their cycles, and replaces its period', async () => {
    const history = [record('cleared date', ''), record('in the period', '2024-03-10'), record('older', '2023-12-01')];
    const { pending, store, commit } = await pendingWith(history);
    await pending.chooseFile(fixture('releve_tableur.csv'));
    pending.setMode('replace');
    pending.confirm();
    expect(commit).toHaveBeenCalledWith(expect.any(Array), { first: '2024-03-03', last: '2024-03-15' });
    expect(store.transactions.map((t) => [t.date, t.cycle, t.description])).toEqual([
      ['2024-03-03', '2024 mars', 'Netflix.com'],
      ['2024-03-15', '2024 mars', 'Boulangerie du Port'],
      ['', '', 'cleared date'],
      ['2023-12-01', '', 'older'],
    ]);
  });

  it.each([
    ['every counted row was ignored', 'pending-only.csv', 0],
  ])('replaces nothing when %s', async (_, file, committed) => {
    const history = [record('cleared date', ''), record('typed by hand', '2024-03-10'), record('older', '2023-12-01')];
    const { pending, store, commit } = await pendingWith(history);
    await pending.chooseFile(fixture(file));
    pending.setMode('replace');
    pending.confirm();
    expect(commit).toHaveBeenCalledWith(expect.any(Array), undefined);
    expect(pending.success).toBe(`${committed} transactions importées.`);
    expect(descriptions(store.transactions).slice(committed)).toEqual(['cleared date', 'typed by hand', 'older']);
  });

  it('edits a row without changing its status or the counts, and commits the edit', async () => {
    const { pending, store } = await pendingWith();
    await pending.chooseFile(fixture('releve_fr.csv'));
    const counts = pending.preview?.counts;
    pending.setBasket(0, 'Besoin');
    pending.setSubCategory(0, 'Alimentation');
    expect(pending.rows[0]).toMatchObject({ description: 'Carrefour City', panier: 'Besoin', sousCategorie: 'Alimentation', status: 'todo' });
    expect(pending.preview?.rows[0]).toMatchObject({ panier: 'Non catégorisé', sousCategorie: '' });
    expect([pending.preview?.counts, pending.rowsToReview]).toEqual([counts, 4]);
    pending.confirm();
    expect(store.transactions.map((t) => [t.description, t.panier, t.sousCategorie])).toEqual([
      ['Carrefour City', 'Besoin', 'Alimentation'],
      ['UBER TRIP 4411', 'Non catégorisé', ''],
      ['UBER TRIP 4411', 'Non catégorisé', ''],
      ['Retrait DAB', 'Non catégorisé', ''],
    ]);
  });

  it('addresses rows by their place among the visible rows; an edit made in "replace" survives a switch', async () => {
    const { pending } = await pendingWith([], ['2024-04-03|-23.15|carrefour city|1210.40']);
    await pending.chooseFile(fixture('releve_fr.csv'));
    pending.setBasket(0, 'Envie');
    expect(descriptions(pending.rows.filter((r) => r.panier === 'Envie'))).toEqual(['UBER TRIP 4411']);
    pending.setMode('replace');
    pending.setSubCategory(0, 'Courses');
    pending.setMode('add');
    pending.setMode('replace');
    expect(pending.visibleRows[0]).toMatchObject({ description: 'Carrefour City', duplicate: true, sousCategorie: 'Courses' });
    pending.setBasket(9, 'Envie');
    expect(pending.rows.filter((r) => r.panier === 'Envie')).toHaveLength(1);
  });

  it('confirms an empty selection in mode "add" without changing the transactions', async () => {
    const { pending, store } = await pendingWith([record('Loyer', '2024-04-01')]);
    await pending.chooseFile(fixture('pending-only.csv'));
    expect(pending.preview).toMatchObject({ total: 2, ignored: 2, rows: [] });
    pending.confirm();
    expect(pending.success).toBe('0 transactions importées.');
    expect(descriptions(store.transactions)).toEqual(['Loyer']);
  });

  it('cancels without touching the store, clearing the error but not the success message', async () => {
    const { pending, store, commit } = await pendingWith();
    await pending.chooseFile(fixture('releve_fr.csv'));
    pending.cancel();
    expect([pending.preview, pending.rows]).toEqual([null, []]);
    pending.confirm();
    expect(commit).not.toHaveBeenCalled();
    expect(store.transactions).toHaveLength(0);

    await pending.chooseFile(new Blob([]));
    pending.cancel();
    expect(pending.error).toBe('');
    await pending.chooseFile(fixture('releve_fr.csv'));
    pending.confirm();
    pending.cancel();
    expect(pending.success).toBe('4 transactions importées.');
  });
});
