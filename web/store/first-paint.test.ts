import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  DEFAULT_CONFIG,
  cycleLabel,
  cycleStartDay,
  listCycles,
  shownCycle,
  summarizeCycle,
  todayIso,
  type Transaction,
} from '../domain';
import { platform } from '../platform';
import { LocalDatabase, openDatabase } from './database';
import type { BudgetDocument } from './document';
import { RestorePointArchive } from './restore-points';
import { BudgetStore } from './store.svelte';

const TODAY = new Date(2025, 3, 10); // in the cycle "2025 avril" (27 March – 26 April)

function record(id: string, cycle: string, montant: number, panier = 'Envie'): Transaction {
  return { id, date: '2025-04-01', cycle, description: id, montant, panier, sousCategorie: 'Sortie' };
}

const DOCUMENT: BudgetDocument = {
  version: 1,
  transactions: [
    record('salaire', '2025 avril', 2000, 'Revenus'),
    record('loyer', '2025 avril', -800, 'Besoin'),
    record('cinéma', '2025 avril', -12),
    record('mars', '2025 mars', -40),
  ],
  config: { cibles: { ...DEFAULT_CONFIG.cibles } },
  importedHashes: [],
};

/** What the dashboard derives from a loaded store on its automatic choice. */
function dashboardOf(store: BudgetStore) {
  const cycles = listCycles(store.transactions);
  const current = cycleLabel(todayIso(platform.now()), cycleStartDay(store.config));
  const shown = shownCycle('', cycles, current);
  return { current, shown, cycles, summary: summarizeCycle(store.transactions, shown, store.config) };
}

async function started(): Promise<BudgetStore> {
  const store = new BudgetStore(new LocalDatabase(), new RestorePointArchive());
  await store.init();
  return store;
}

/** A store started on what is stored, with the document's read held back until `release`. */
function startedHeld() {
  const database = new LocalDatabase();
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  const load = database.load.bind(database);
  vi.spyOn(database, 'load').mockImplementation(() => held.then(load));
  const asked = vi.spyOn(database, 'loadFirstPaint');
  const store = new BudgetStore(database, new RestorePointArchive());
  const init = store.init();
  // Settles once the store has taken or refused the first-paint record.
  const firstPaintRead = (asked.mock.results[0]!.value as Promise<unknown>).then(() => {});
  return { store, init, release, firstPaintRead };
}

async function firstPaintOnStart() {
  const { store, init, release, firstPaintRead } = startedHeld();
  await firstPaintRead;
  expect(store.ready).toBe(false);
  const painted = store.firstPaint;
  release();
  await init;
  return { painted, store };
}

beforeEach(() => {
  const factory = new IDBFactory();
  vi.spyOn(platform, 'indexedDB').mockImplementation(() => factory);
  vi.spyOn(platform, 'localStorage').mockImplementation(() => undefined);
  vi.spyOn(platform, 'now').mockImplementation(() => new Date(TODAY));
});
afterEach(() => vi.restoreAllMocks());

describe('first paint', () => {
  it.each<[string, (store: BudgetStore) => void]>([
    ['as stored', () => {}],
    ['after an entry', (s) => s.add({ ...record('', '2025 avril', -30), id: undefined })],
    ['after an edit', (s) => s.update(s.transactions[1]!, { montant: -900 })],
    ['after a deletion', (s) => s.removeMany([s.transactions[0]!])],
    ['after a restore', (s) => s.restore({ ...DOCUMENT, transactions: [record('seul', '2025 mars', 50, 'Revenus')] })],
    ['after new targets', (s) => s.setTargets({ Besoin: 50, Envie: 10, Développement: 10, Épargne: 30 })],
    ['after a new cycle start day', (s) => s.setCycleStartDay(5)],
  ])('%s, paints what the dashboard shows once the document is read', async (_, change) => {
    await new LocalDatabase().save(DOCUMENT);
    const before = await started();
    change(before);
    await before.flush();

    const { painted, store } = await firstPaintOnStart();
    expect(painted).toBeDefined();
    expect(painted).toMatchObject(dashboardOf(store));
    expect(painted!.config).toEqual(store.config);
    expect(store.firstPaint).toBeUndefined();
  });

  it('is replaced by the document as soon as it is read', async () => {
    await new LocalDatabase().save(DOCUMENT);
    const { store, init, release, firstPaintRead } = startedHeld();
    await firstPaintRead;
    expect(store.firstPaint).toBeDefined();
    expect(store.ready).toBe(false);
    expect(store.transactions).toEqual([]);
    // Nothing may be written over the document not read yet.
    expect(() => store.add(record('tôt', '2025 avril', -1))).toThrow();
    release();
    await init;
    expect(store.transactions).toEqual(DOCUMENT.transactions);
  });

  it.each<[string, () => Promise<void>]>([
    ['written in an earlier cycle', async () => {
      await new LocalDatabase().save(DOCUMENT);
      vi.mocked(platform.now).mockImplementation(() => new Date(2025, 4, 10));
    }],
    ['missing, beside a document an older version wrote', async () => {
      const db = await openDatabase();
      const tx = db.transaction('app', 'readwrite');
      tx.objectStore('app').put(DOCUMENT, 'data');
      await new Promise((resolve) => (tx.oncomplete = resolve));
      db.close();
    }],
    ['damaged', async () => {
      await new LocalDatabase().save(DOCUMENT);
      const db = await openDatabase();
      const tx = db.transaction('app', 'readwrite');
      tx.objectStore('app').put({ version: 1, summary: 'x' }, 'first-paint');
      await new Promise((resolve) => (tx.oncomplete = resolve));
      db.close();
    }],
  ])('is not used when %s: the start waits for the document', async (_, stored) => {
    await stored();
    const { painted, store } = await firstPaintOnStart();
    expect(painted).toBeUndefined();
    expect(store.transactions).toEqual(DOCUMENT.transactions);
  });
});
