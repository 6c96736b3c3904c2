import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG, type Transaction } from '../domain';
import {
  applyChanges, cutChanges, diffParts, HASHES_PER_MESSAGE, idsAreUnique, PartsAhead, RECORDS_PER_MESSAGE, type DocumentParts, type RecordChanges,
} from './changes';

const record = (id: string, date: string, extra: Partial<Transaction> = {}): Transaction => ({
  id, date, cycle: '', description: id, montant: -1, panier: 'Besoin', sousCategorie: 'Autre', ...extra,
});

const parts = (transactions: Transaction[], importedHashes: string[] = []): DocumentParts => ({
  transactions, config: DEFAULT_CONFIG, importedHashes,
});

describe('diffParts', () => {
  it('finds new, changed and removed records by identity, and only added hashes', () => {
    const a = record('a', '2024-01-01');
    const b = record('b', '2024-01-02');
    const before = parts([a, b], ['h1']);
    const after = { ...parts([{ ...a, montant: -2 }, record('c', '2024-01-03')], ['h1', 'h2']), config: { ...DEFAULT_CONFIG } };
    const changes = diffParts(before, after);
    expect(changes.put.map((t) => t.id)).toEqual(['a', 'c']);
    expect(changes.remove).toEqual(['b']);
    expect(changes.hashes).toEqual(['h2']);
    expect(changes.config).toBe(after.config);
  });

  it('an unchanged part yields nothing', () => {
    const before = parts([record('a', '1')]);
    expect(diffParts(before, { ...before })).toEqual({ put: [], remove: [] });
  });
});

describe('applyChanges', () => {
  it('keeps places of changed records and puts new ones among their dates, newest first', () => {
    const list = [record('x', '2024-03-10'), record('y', '2024-03-01'), record('z', '2024-02-01')];
    const next = applyChanges(parts(list), {
      put: [record('y', '2024-03-01', { montant: -9 }), record('n1', '2024-03-05'), record('n2', '2024-04-01'), record('n3', '2023-01-01')],
      remove: ['z'],
    });
    expect(next.transactions.map((t) => t.id)).toEqual(['n2', 'x', 'n1', 'y', 'n3']);
    expect(next.transactions[3].montant).toBe(-9);
  });

  it('keeps the key order of a changed record and the device’s own budget id', () => {
    const mine = { montant: -1, id: 'a', date: '2024-01-01' } as Transaction;
    const next = applyChanges(
      { ...parts([mine]), config: { ...DEFAULT_CONFIG, idBudgetSync: 'mine' } },
      { put: [{ ...record('a', '2024-01-01'), montant: -5 }], remove: [], config: { ...DEFAULT_CONFIG, idBudgetSync: 'theirs', jourDebutCycle: 1 } },
    );
    expect(Object.keys(next.transactions[0]).slice(0, 3)).toEqual(['montant', 'id', 'date']);
    expect(next.config.idBudgetSync).toBe('mine');
    expect(next.config.jourDebutCycle).toBe(1);
  });

  it('adds hashes once and leaves the list itself when no record changed', () => {
    const start = parts([record('a', '1')], ['h1']);
    const next = applyChanges(start, { put: [], remove: [], hashes: ['h1', 'h2', 'h2'] });
    expect(next.importedHashes).toEqual(['h1', 'h2']);
    expect(next.transactions).toBe(start.transactions);
    // Nothing new: the same list, so the store sees no change to save.
    expect(applyChanges(next, { put: [], remove: [], hashes: ['h2'] }).importedHashes).toBe(next.importedHashes);
  });
});

describe('cutChanges and PartsAhead', () => {
  const records = (n: number) => Array.from({ length: n }, (_, i) => record(`r${i}`, '2024-01-01'));
  const hashes = (n: number) => Array.from({ length: n }, (_, i) => `h${i}`);
  it.each<[string, RecordChanges, number]>([
    ['short lists', { put: records(3), remove: ['x'], hashes: hashes(2) }, 0],
    ['no hashes at all', { put: records(RECORDS_PER_MESSAGE * 2 + 1), remove: [] }, 2],
    ['as many records as a part', { put: records(RECORDS_PER_MESSAGE), remove: [], hashes: [] }, 0],
    ['long lists of both', { put: records(RECORDS_PER_MESSAGE + 1), remove: [], hashes: hashes(HASHES_PER_MESSAGE * 3) }, 3],
  ])('%s: the parts ahead and the rest make the changes again', (_, changes, partsAhead) => {
    const { ahead, rest } = cutChanges(changes);
    expect(ahead).toHaveLength(partsAhead);
    expect(rest.put.length).toBeLessThanOrEqual(RECORDS_PER_MESSAGE);
    expect(rest.hashes?.length ?? 0).toBeLessThanOrEqual(HASHES_PER_MESSAGE);
    const received = new PartsAhead();
    for (const part of ahead) received.add(part);
    expect(received.complete(rest)).toEqual(changes);
    // Forgotten once used: the next change starts afresh.
    expect(received.complete({ put: [], remove: [] })).toEqual({ put: [], remove: [] });
  });
});

it.each([
  [['a', 'b'], true],
  [['a', 'a'], false],
  [['a', undefined], false],
  [['a', ''], false],
])('idsAreUnique(%j) is %s', (ids, unique) => {
  expect(idsAreUnique(ids.map((id) => ({ ...record('', '1'), id }) as Transaction))).toBe(unique);
});
