import * as Y from 'yjs';
import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG, type Transaction } from '../domain';
import type { RecordChanges } from './changes';
import { RefusedUpdate, SyncedBudget } from './mapping';

const record = (id: string, extra: Partial<Transaction> = {}): Transaction => ({
  id, date: '2024-03-01', cycle: '2024 mars', description: id, montant: -10, panier: 'Besoin', sousCategorie: 'Autre', ...extra,
});

/** Two devices with the same starting records, synced once. */
function pair(records: Transaction[] = [record('a'), record('b')]) {
  const one = new SyncedBudget();
  one.writeLocal({ put: records, remove: [], config: DEFAULT_CONFIG, hashes: ['h1'] });
  const two = new SyncedBudget();
  two.applyRemote(Y.encodeStateAsUpdate(one.doc));
  two.takeRemote();
  return { one, two };
}

/** Sends what `from` has and `to` lacks. */
function send(from: SyncedBudget, to: SyncedBudget) {
  to.applyRemote(Y.encodeStateAsUpdate(from.doc, Y.encodeStateVector(to.doc)));
  return to.takeRemote();
}

const sorted = (b: SyncedBudget) => {
  const parts = b.parts();
  return { ...parts, transactions: [...parts.transactions].sort((x, y) => x.id.localeCompare(y.id)) };
};

describe('one device’s change, as the other sees it', () => {
  it.each<[string, RecordChanges, Partial<RecordChanges>]>([
    ['a new record', { put: [record('c')], remove: [] }, { put: [record('c')], remove: [] }],
    ['one field changed', { put: [record('a', { montant: -3 })], remove: [] }, { put: [record('a', { montant: -3 })], remove: [] }],
    ['a record removed', { put: [], remove: ['b'] }, { put: [], remove: ['b'] }],
    ['a config key', { put: [], remove: [], config: { ...DEFAULT_CONFIG, jourDebutCycle: 5 } }, { config: { ...DEFAULT_CONFIG, jourDebutCycle: 5 } }],
    ['a hash', { put: [], remove: [], hashes: ['h1', 'h2'] }, { hashes: ['h2'] }],
  ])('%s', (_name, local, expected) => {
    const { one, two } = pair();
    one.writeLocal(local);
    const { changes, concurrent } = send(one, two);
    expect(changes).toMatchObject(expected);
    expect(concurrent).toEqual([]);
    expect(sorted(two)).toEqual(sorted(one));
  });

  it('leaves the device’s budget id out of the shared config', () => {
    const { one, two } = pair();
    one.writeLocal({ put: [], remove: [], config: { ...DEFAULT_CONFIG, idBudgetSync: 'x', jourDebutCycle: 2 } });
    expect(send(one, two).changes.config).toEqual({ ...DEFAULT_CONFIG, jourDebutCycle: 2 });
  });

  // Restored records may hold any JSON value in any field; a peer must take them as this device wrote them.
  it.each<[string, string]>([
    ['an amount in text', '{"id":"o","montant":"12,5","date":"2024-03-01"}'],
    ['fields holding a list and an object', '{"id":"o","notes":[1,"deux",null,{"x":[true]}],"panier":{"nom":"Envie"}}'],
    ['a field named __proto__', '{"id":"o","__proto__":{"x":1}}'],
    ['no field but its id', '{"id":"o"}'],
  ])('an odd restored record crosses as it is: %s', (_name, json) => {
    const { one, two } = pair();
    const odd = JSON.parse(json) as Transaction;
    one.writeLocal({ put: [odd], remove: [] });
    expect(send(one, two).changes.put).toEqual([odd]);
    expect(two.parts().transactions).toContainEqual(odd);
  });

  it('a record without an id is not carried', () => {
    const { one, two } = pair();
    one.writeLocal({ put: [{ ...record('x'), id: undefined as unknown as string }], remove: [] });
    expect(send(one, two).changes.put).toEqual([]);
  });
});

describe('concurrent changes', () => {
  it('different fields of one record: both win, and nobody is told of a conflict', () => {
    const { one, two } = pair();
    one.writeLocal({ put: [record('a', { montant: -99 })], remove: [] });
    two.writeLocal({ put: [record('a', { panier: 'Envie' })], remove: [] });
    expect(send(one, two).concurrent).toEqual([]);
    expect(send(two, one).concurrent).toEqual([]);
    expect(one.record('a')).toMatchObject({ montant: -99, panier: 'Envie' });
    expect(sorted(one)).toEqual(sorted(two));
  });

  it('the same field: one deterministic winner on both, and both list the record', () => {
    const { one, two } = pair();
    one.writeLocal({ put: [record('a', { montant: -1 })], remove: [] });
    two.writeLocal({ put: [record('a', { montant: -2 })], remove: [] });
    const atTwo = send(one, two);
    const atOne = send(two, one);
    expect(one.record('a')!.montant).toBe(two.record('a')!.montant);
    expect(atOne.concurrent).toEqual([{ id: 'a', field: 'montant' }]);
    expect(atTwo.concurrent).toEqual([{ id: 'a', field: 'montant' }]);
  });

  it('an edit made after seeing the other’s is no conflict', () => {
    const { one, two } = pair();
    one.writeLocal({ put: [record('a', { montant: -1 })], remove: [] });
    send(one, two);
    two.writeLocal({ put: [record('a', { montant: -2 })], remove: [] });
    expect(send(two, one).concurrent).toEqual([]);
    expect(one.record('a')!.montant).toBe(-2);
  });

  it('a delete and an edit converge on the delete', () => {
    const { one, two } = pair();
    one.writeLocal({ put: [], remove: ['a'] });
    two.writeLocal({ put: [record('a', { montant: -5 })], remove: [] });
    send(one, two);
    send(two, one);
    expect(one.record('a')).toBeUndefined();
    expect(sorted(one)).toEqual(sorted(two));
  });

  it('hashes from both sides add up', () => {
    const { one, two } = pair();
    one.writeLocal({ put: [], remove: [], hashes: ['x'] });
    two.writeLocal({ put: [], remove: [], hashes: ['y'] });
    send(one, two);
    send(two, one);
    expect([...one.parts().importedHashes].sort()).toEqual(['h1', 'x', 'y']);
    expect([...two.parts().importedHashes].sort()).toEqual(['h1', 'x', 'y']);
  });
});

describe('application order', () => {
  it('applying an update twice changes nothing the second time', () => {
    const { one, two } = pair();
    one.writeLocal({ put: [record('c')], remove: ['a'] });
    const update = Y.encodeStateAsUpdate(one.doc);
    two.applyRemote(update);
    two.takeRemote();
    two.applyRemote(update);
    expect(two.takeRemote().changes).toEqual({ put: [], remove: [] });
    expect(sorted(two)).toEqual(sorted(one));
  });

  it('updates applied out of order reach the same state', () => {
    const one = new SyncedBudget();
    const updates = [
      one.writeLocal({ put: [record('a')], remove: [] }),
      one.writeLocal({ put: [record('a', { montant: -7 })], remove: [] }),
      one.writeLocal({ put: [record('b')], remove: ['a'] }),
    ].filter((u) => u !== null);
    expect(one.writeLocal({ put: [record('b')], remove: [] })).toBeNull();
    const two = new SyncedBudget();
    expect(updates).toHaveLength(3);
    for (const update of [...updates].reverse()) two.applyRemote(update);
    expect(two.takeRemote().changes).toMatchObject({ put: [record('b')] });
    expect(sorted(two)).toEqual(sorted(one));
  });

  it('an update leaving an entry that is no record is refused, and what earlier updates brought still waits', () => {
    const { one, two } = pair();
    one.writeLocal({ put: [record('c')], remove: [] });
    two.applyRemote(Y.encodeStateAsUpdate(one.doc, Y.encodeStateVector(two.doc)));
    const peer = new Y.Doc();
    peer.getMap('transactions').set('bad', 42);
    expect(() => two.applyRemote(Y.encodeStateAsUpdate(peer))).toThrow(RefusedUpdate);
    expect(two.takeRemote().changes.put).toEqual([record('c')]);
  });

  it('a malformed update throws and leaves the document as it was', () => {
    const { one, two } = pair();
    const before = sorted(two);
    const garbage = Y.encodeStateAsUpdate(one.doc).map((byte, i) => (i % 3 === 0 ? 255 - byte : byte));
    expect(() => two.applyRemote(garbage)).toThrow();
    expect(() => two.applyRemote(Y.encodeStateAsUpdate(one.doc).subarray(0, 7))).toThrow();
    expect(sorted(two)).toEqual(before);
  });
});

it('the own-files snapshot rebuilds this device’s records without its peer’s', () => {
  const { one, two } = pair([]);
  one.writeLocal({ put: [record('mine')], remove: [] });
  two.writeLocal({ put: [record('theirs')], remove: [] });
  send(two, one);
  const fresh = new SyncedBudget();
  fresh.applyRemote(one.ownUpdate());
  expect(fresh.parts().transactions.map((t) => t.id)).toEqual(['mine']);
});
