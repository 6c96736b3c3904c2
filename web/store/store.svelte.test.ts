import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG, type Transaction } from '../domain';
import { platform } from '../platform';
import type { BudgetDocument } from './document';
import { BudgetStore, type CommitRow } from './store.svelte';

function fakeBackend(stored?: BudgetDocument | Error) {
  return {
    load: vi.fn(async () => {
      if (stored instanceof Error) throw stored;
      return stored;
    }),
    save: vi.fn(async (_document: BudgetDocument) => {}),
  };
}

function record(id: string, date: string, extra: Partial<Transaction> = {}): Transaction {
  return { id, date, cycle: '', description: id, montant: -1, panier: 'Besoin', sousCategorie: 'Autre', ...extra };
}

function row(date: string, hash: string): CommitRow {
  return { date, cycle: '2024 mars', description: `row ${hash}`, montant: -5, panier: 'Envie', sousCategorie: 'Sortie', hash };
}

async function storeWith(transactions: Transaction[], importedHashes: string[] = []) {
  const backend = fakeBackend({ version: 1, transactions, config: DEFAULT_CONFIG, importedHashes });
  const store = new BudgetStore(backend);
  await store.init();
  return { store, backend };
}

beforeEach(() => {
  vi.useFakeTimers();
  let n = 0;
  vi.spyOn(platform, 'randomUUID').mockImplementation(() => `uuid-${++n}`);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('operations', () => {
  it('add puts a new record first with a fresh id in the id field it already had', async () => {
    const { store } = await storeWith([record('a', '2024-01-01')]);
    const before = store.transactions;
    store.add({ id: 'stale', date: '2024-02-01', cycle: '2024 février', description: 'x', montant: 3, panier: 'Revenus', sousCategorie: 'Vente' });
    store.add({ date: '2024-02-02', cycle: '2024 février', description: 'y', montant: 4, panier: 'Revenus', sousCategorie: 'Vente' });

    expect(store.transactions.map((t) => t.id)).toEqual(['uuid-2', 'uuid-1', 'a']);
    expect(Object.keys(store.transactions[1])[0]).toBe('id');
    expect(Object.keys(store.transactions[0]).at(-1)).toBe('id');
    expect(before.map((t) => t.id)).toEqual(['a']);
  });

  it('remove drops every record sharing the id and saves even when none matched', async () => {
    const { store, backend } = await storeWith([record('a', '1'), record('b', '2'), record('a', '3')]);
    store.remove('a');
    expect(store.transactions.map((t) => t.date)).toEqual(['2']);
    store.remove('zzz');
    expect(store.transactions.map((t) => t.date)).toEqual(['2']);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).toHaveBeenCalledTimes(1);
  });

  it('commitImport with a range drops both bounds inclusive, puts new rows first in order', async () => {
    const existing = ['2024-02-29', '2024-03-01', '2024-03-15', '2024-03-31', '2024-04-01', ''].map((d, i) =>
      record(`t${i}`, d),
    );
    const { store } = await storeWith(existing, ['h1']);
    store.commitImport([row('2024-03-02', 'h2'), row('2024-03-01', 'h1'), row('2024-03-03', 'h3')], {
      first: '2024-03-01',
      last: '2024-03-31',
    });

    expect(store.transactions.map((t) => t.date)).toEqual([
      '2024-03-02', '2024-03-01', '2024-03-03', '2024-02-29', '2024-04-01', '',
    ]);
    expect(Object.keys(store.transactions[0])).toEqual([
      'id', 'date', 'cycle', 'description', 'montant', 'panier', 'sousCategorie',
    ]);
    expect(store.importedHashes).toEqual(['h1', 'h2', 'h3']);
  });

  it('commitImport without range or rows changes nothing but still saves', async () => {
    const { store, backend } = await storeWith([record('a', '2024-01-01')], ['x', 'y']);
    store.commitImport([]);
    expect(store.transactions.map((t) => t.id)).toEqual(['a']);
    expect(store.importedHashes).toEqual(['x', 'y']);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).toHaveBeenCalledTimes(1);
  });

  it('importedSet is a fresh copy that changes nothing in the store', async () => {
    const { store } = await storeWith([], ['h']);
    const set = store.importedSet;
    set.add('other');
    expect(store.importedSet).toEqual(new Set(['h']));
    expect(store.importedSet).not.toBe(set);
  });

  it('resetToSeed empties transactions and hashes and keeps the targets', async () => {
    const { store } = await storeWith([record('a', '2024-01-01')], ['h']);
    store.setCibles({ Besoin: 50 });
    store.resetToSeed();
    expect(store.transactions).toEqual([]);
    expect(store.importedHashes).toEqual([]);
    expect(store.importedSet.has('h')).toBe(false);
    expect(store.config.cibles).toEqual({ Besoin: 50 });
  });
});

describe('changing records in place', () => {
  it('updateMany patches exactly the given records, keeps order, ids, key order and other records', async () => {
    const shared = [record('x', '1'), record('x', '2'), record('y', '3')];
    const { store, backend } = await storeWith(shared, ['h1']);
    const [first, second, third] = store.transactions;
    expect(store.updateMany([first, third], { panier: 'Envie', sousCategorie: 'Sortie' })).toBe(2);

    expect(store.transactions.map((t) => [t.id, t.date, t.panier])).toEqual([
      ['x', '1', 'Envie'], ['x', '2', 'Besoin'], ['y', '3', 'Envie'],
    ]);
    expect(store.transactions[1]).toBe(second);
    expect(Object.keys(store.transactions[0])).toEqual(Object.keys(first));
    expect(store.importedHashes).toEqual(['h1']);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).toHaveBeenCalledTimes(1);
  });

  it('update and removeMany ignore records no longer in the list, and then write nothing', async () => {
    const { store, backend } = await storeWith([record('a', '1'), record('b', '2')]);
    const stale = store.transactions[0];
    store.importJSON(JSON.stringify({ transactions: [record('a', '1')] }));
    await vi.advanceTimersByTimeAsync(250);
    backend.save.mockClear();

    // A restore replaced every record: an editor still open on the old one resurrects nothing.
    expect(store.update(stale, { description: 'édité' })).toBe(false);
    expect(store.removeMany([stale])).toBe(0);
    expect(store.transactions.map((t) => t.description)).toEqual(['a']);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).not.toHaveBeenCalled();
  });

  it('removeMany removes exactly the given records, even those sharing or lacking an id, in one write', async () => {
    const list = [record('x', '1'), record('x', '2'), { ...record('', '3'), id: undefined as unknown as string }, record('z', '4')];
    const { store, backend } = await storeWith(list);
    const [a, , c] = store.transactions;
    expect(store.removeMany([a, c])).toBe(2);
    expect(store.transactions.map((t) => t.date)).toEqual(['2', '4']);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).toHaveBeenCalledTimes(1);
  });
});

describe('saving', () => {
  it('writes once, 250 ms after the last of a burst, with every change in it', async () => {
    const { store, backend } = await storeWith([]);
    for (const description of ['a', 'b', 'c']) {
      store.add({ date: '2024-01-01', cycle: '2024 janvier', description, montant: 1, panier: 'Revenus', sousCategorie: 'Vente' });
      await vi.advanceTimersByTimeAsync(200);
    }
    expect(backend.save).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(50);
    expect(backend.save).toHaveBeenCalledTimes(1);
    const written = backend.save.mock.calls[0][0];
    expect(written.version).toBe(1);
    expect(written.transactions.map((t) => t.description)).toEqual(['c', 'b', 'a']);
  });

  it('hands over a snapshot that later changes do not reach', async () => {
    const { store, backend } = await storeWith([record('a', '2024-01-01')]);
    store.setCibles({ Besoin: 10 });
    await vi.advanceTimersByTimeAsync(250);
    const written = backend.save.mock.calls[0][0];
    expect(written.config).not.toBe(store.config);
    expect(written.transactions[0]).not.toBe(store.transactions[0]);
    store.setCibles({ Besoin: 99 });
    expect(written.config.cibles).toEqual({ Besoin: 10 });
  });

  it('logs a failed write, flags it until a later write succeeds, and keeps the state', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { store, backend } = await storeWith([]);
    backend.save.mockRejectedValueOnce(new Error('disque plein'));
    store.remove('x');
    await vi.advanceTimersByTimeAsync(250);
    expect(log).toHaveBeenCalledWith('Sauvegarde échouée', expect.any(Error));
    expect(store.saveFailed).toBe(true);

    store.remove('y');
    await vi.advanceTimersByTimeAsync(250);
    expect(store.saveFailed).toBe(false);
    expect(log).toHaveBeenCalledTimes(1);
  });

  it('flush starts the pending write at once and waits for it', async () => {
    const { store, backend } = await storeWith([]);
    store.remove('x');
    await store.flush();
    expect(backend.save).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(backend.save).toHaveBeenCalledTimes(1);
  });

  it('flush with nothing pending writes nothing', async () => {
    const { store, backend } = await storeWith([]);
    await store.flush();
    expect(backend.save).not.toHaveBeenCalled();
  });
});

describe('backups', () => {
  it('restoring gives back what was exported; hand-entered records end with id, imported ones start with it', async () => {
    const { store } = await storeWith([]);
    store.add({ date: '2024-03-05', cycle: '2024 mars', description: 'Loyer', montant: -800, panier: 'Besoin', sousCategorie: 'Logement' });
    store.commitImport([row('2024-03-06', 'h1')]);
    const text = store.exportJSON();
    expect(text).toMatch(/\{\n {6}"id": "uuid-2",\n {6}"date": "2024-03-06"/);
    expect(text).toMatch(/"sousCategorie": "Logement",\n {6}"id": "uuid-1"\n/);

    const other = (await storeWith([record('z', '2020-01-01')])).store;
    other.importJSON(text);
    expect(other.transactions).toEqual(store.transactions);
    expect(other.importedHashes).toEqual(['h1']);
    expect(other.exportJSON()).toBe(text);
  });

  it('keeps a restored "__proto__" member as a member in the export', async () => {
    const { store } = await storeWith([]);
    const text = '{"transactions": [{"description": "a", "__proto__": {"cycle": "2024 mars"}}]}';
    store.importJSON(text);
    expect(JSON.parse(store.exportJSON()).transactions).toEqual(JSON.parse(text).transactions);
    expect(store.document().transactions[0].cycle).toBeUndefined();
  });

  it.each(['not json', '{"version": 1}'])('a bad backup (%s) changes nothing and saves nothing', async (text) => {
    const { store, backend } = await storeWith([record('a', '2024-01-01')], ['h']);
    const before = store.exportJSON();
    expect(() => store.importJSON(text)).toThrow();
    expect(store.exportJSON()).toBe(before);
    await vi.advanceTimersByTimeAsync(1000);
    expect(backend.save).not.toHaveBeenCalled();
  });

  it('a restore with a version text writes version 1 next time', async () => {
    const { store, backend } = await storeWith([]);
    store.importJSON('{"version": "x", "transactions": [], "config": null}');
    expect(store.config).toEqual(DEFAULT_CONFIG);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save.mock.calls[0][0].version).toBe(1);
  });
});
