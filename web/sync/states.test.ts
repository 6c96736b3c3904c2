import { IDBFactory, IDBKeyRange } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SavedState } from './engine';
import { IndexedStates } from './states';

const MIB = 1 << 20;
const bytes = (length: number, seed: number) => Uint8Array.from({ length }, (_, i) => (i * 7 + seed) % 251);
const state = (update: Uint8Array, tail: Uint8Array[]): SavedState => ({
  update, tail, sequence: 3, applied: { peer: ['1.update'] }, ownClients: [42], key: null,
});

// The byte arrays as texts: comparing megabytes element by element takes seconds.
const readable = (kept: SavedState | undefined) =>
  kept && { ...kept, update: Buffer.from(kept.update).toString('base64'), tail: kept.tail?.map((t) => Buffer.from(t).toString('base64')) };

let factory: IDBFactory;
beforeEach(() => {
  factory = new IDBFactory();
  vi.stubGlobal('IDBKeyRange', IDBKeyRange);
});
afterEach(() => vi.unstubAllGlobals());

/** Every key the worker's database holds. */
async function keys(): Promise<IDBValidKey[]> {
  const db = await new Promise<IDBDatabase>((resolve) => {
    const opening = factory.open('tallybook-sync', 1);
    opening.onsuccess = () => resolve(opening.result);
  });
  return new Promise((resolve) => {
    const all = db.transaction('budgets').objectStore('budgets').getAllKeys();
    all.onsuccess = () => resolve(all.result);
  });
}

describe('IndexedStates', () => {
  it('keeps large byte arrays in pieces, reads them back whole, and drops the pieces a larger state left', async () => {
    const states = new IndexedStates(factory);
    const large = state(bytes(2.5 * MIB, 1), [bytes(MIB, 2), bytes(10, 3)]);
    await states.save('b', large);
    expect(readable(await states.load('b'))).toEqual(readable(large));
    expect((await keys()).length).toBe(1 + 3 + 1 + 1);
    const small = state(bytes(100, 4), []);
    await states.save('b', small);
    expect(readable(await states.load('b'))).toEqual(readable(small));
    expect(await keys()).toEqual(['b', ['b', 0]]);
  });

  it('reads a state kept whole by earlier versions, and none when a piece is missing', async () => {
    const states = new IndexedStates(factory);
    await states.save('b', state(bytes(2 * MIB, 5), []));
    const whole = state(bytes(50, 6), [bytes(5, 7)]);
    const db = await new Promise<IDBDatabase>((resolve) => {
      const opening = factory.open('tallybook-sync', 1);
      opening.onsuccess = () => resolve(opening.result);
    });
    const tx = db.transaction('budgets', 'readwrite');
    tx.objectStore('budgets').put(whole, 'old');
    tx.objectStore('budgets').delete(['b', 1]);
    await new Promise((resolve) => (tx.oncomplete = resolve));
    expect(await states.load('old')).toEqual(whole);
    expect(await states.load('b')).toBeUndefined();
  });
});
