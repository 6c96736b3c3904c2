import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../domain';
import { platform } from '../platform';
import { LocalDatabase } from './database';
import type { BudgetDocument } from './document';
import { RestorePointArchive } from './restore-points';
import { BudgetStore } from './store.svelte';

const T1 = { id: 'a', date: '2024-03-01', cycle: '2024 mars', description: 'Loyer', montant: -800, panier: 'Besoin', sousCategorie: 'Logement' };

function memoryStorage(entries: Record<string, string>): Storage {
  const map = new Map(Object.entries(entries));
  return {
    getItem: (key: string) => map.get(key) ?? null,
    setItem: (key: string, value: string) => void map.set(key, value),
    removeItem: (key: string) => void map.delete(key),
    clear: () => map.clear(),
    key: (i: number) => [...map.keys()][i] ?? null,
    get length() {
      return map.size;
    },
  };
}

let factory: IDBFactory;
let storage: Storage | undefined;

beforeEach(() => {
  factory = new IDBFactory();
  storage = memoryStorage({});
  vi.spyOn(platform, 'indexedDB').mockImplementation(() => factory);
  vi.spyOn(platform, 'localStorage').mockImplementation(() => storage);
});

afterEach(() => vi.restoreAllMocks());

async function started() {
  const store = new BudgetStore(new LocalDatabase(), new RestorePointArchive());
  await store.init();
  return store;
}

const stored = () => new LocalDatabase().load();

describe('start-up', () => {
  it('first start writes a fresh document and becomes ready', async () => {
    const store = await started();
    expect(store.ready).toBe(true);
    expect(store.transactions).toEqual([]);
    expect(await stored()).toEqual({ version: 1, transactions: [], config: DEFAULT_CONFIG, importedHashes: [] });
  });

  it('a stored document is taken as it is, missing parts defaulted in memory only', async () => {
    await new LocalDatabase().save({ transactions: [T1] } as never);
    const store = await started();
    expect(store.transactions).toEqual([T1]);
    expect(store.config).toEqual(DEFAULT_CONFIG);
    expect(store.importedHashes).toEqual([]);
    expect(await stored()).toEqual({ transactions: [T1] });
  });

  it.each([
    ['all three keys', { 'tallybook.config.v1': '{"cibles":{"Besoin":50}}', 'tallybook.imported.v1': '["h1"]' }, { cibles: { Besoin: 50 } }, ['h1']],
    ['transactions only', {}, DEFAULT_CONFIG, []],
    ['a null configuration', { 'tallybook.config.v1': 'null' }, null, []],
  ])('migrates the legacy keys (%s), writes them and leaves them in place', async (_, extra, config, hashes) => {
    const legacy = { 'tallybook.transactions.v1': JSON.stringify([T1]), ...extra };
    storage = memoryStorage(legacy);
    const store = await started();
    expect(store.transactions).toEqual([T1]);
    expect(store.config).toEqual(config ?? DEFAULT_CONFIG);
    expect(await stored()).toEqual({ version: 1, transactions: [T1], config, importedHashes: hashes });
    expect(storage.length).toBe(Object.keys(legacy).length);
  });

  it.each([
    ['no transactions key', { 'tallybook.config.v1': '{"cibles":{}}', 'tallybook.imported.v1': '["h"]' }],
    ['empty transactions key', { 'tallybook.transactions.v1': '' }],
    ['damaged hash key', { 'tallybook.transactions.v1': JSON.stringify([T1]), 'tallybook.imported.v1': '[oops' }],
    ['damaged transactions key', { 'tallybook.transactions.v1': '{' }],
    ['transactions not a list', { 'tallybook.transactions.v1': '{"a":1}' }],
  ])('starts fresh when there is nothing sound to migrate: %s', async (_, legacy) => {
    storage = memoryStorage(legacy);
    const store = await started();
    expect(store.transactions).toEqual([]);
    expect((await stored())?.transactions).toEqual([]);
  });

  it('starts fresh when local storage refuses access', async () => {
    vi.mocked(platform.localStorage).mockImplementation(() => {
      throw new Error('denied');
    });
    const store = await started();
    expect(store.ready).toBe(true);
  });

  it('leaves no connection open after load and save', async () => {
    await started();
    await stored();
    const deleted = await new Promise<string>((resolve) => {
      const request = factory.deleteDatabase('tallybook');
      request.onblocked = () => resolve('blocked');
      request.onsuccess = () => resolve('deleted');
    });
    expect(deleted).toBe('deleted');
  });
});

describe('a document that cannot be read', () => {
  const SOUND = { version: 1, transactions: [T1], config: DEFAULT_CONFIG, importedHashes: [] };

  /** Puts `value` as the document's record, in a database of `version` as a newer app could leave it. */
  async function storedAs(value: unknown, version = 2): Promise<void> {
    const db = await new Promise<IDBDatabase>((resolve) => {
      const request = factory.open('tallybook', version);
      request.onupgradeneeded = () => request.result.createObjectStore('app');
      request.onsuccess = () => resolve(request.result);
    });
    const transaction = db.transaction('app', 'readwrite');
    transaction.objectStore('app').put(value, 'data');
    await new Promise((resolve) => (transaction.oncomplete = resolve));
    db.close();
  }

  /** The database as it is, at whatever version: its records and its restore points' names. */
  async function everything(): Promise<unknown> {
    const db = await new Promise<IDBDatabase>((resolve) => (factory.open('tallybook').onsuccess = (e) => resolve((e.target as IDBOpenDBRequest).result)));
    const names = [...db.objectStoreNames];
    const transaction = db.transaction(names, 'readonly');
    const contents = await Promise.all(
      names.map((name) => new Promise((resolve) => (transaction.objectStore(name).getAll().onsuccess = (e) => resolve((e.target as IDBRequest).result)))),
    );
    db.close();
    return { version: db.version, contents: Object.fromEntries(names.map((name, i) => [name, contents[i]])) };
  }

  const FAILURES: [string, () => Promise<unknown>][] = [
    ['IndexedDB refuses the read', async () => {
      await new LocalDatabase().save(SOUND);
      vi.spyOn(LocalDatabase.prototype, 'load').mockRejectedValueOnce(new DOMException('lecture refusée', 'UnknownError'));
    }],
    ['the database is of a newer version', () => storedAs(SOUND, 3)],
    ['the record is of a newer version', () => storedAs({ ...SOUND, version: 2 })],
    ['the record’s version is not a number', () => storedAs({ ...SOUND, version: '1' })],
    ['the record is a text', () => storedAs('{"transactions":[]}')],
    ['the record is null', () => storedAs(null)],
    ['the record is a list', () => storedAs([T1])],
    ['the record’s transactions are not a list', () => storedAs({ ...SOUND, transactions: { 0: T1 } })],
  ];

  // Every way the page changes the document, each of which would write it.
  const ATTEMPTS: [string, (store: BudgetStore) => unknown][] = [
    ['an entry', (s) => s.add({ ...T1, description: 'Café' })],
    ['new targets', (s) => s.setTargets({ Besoin: 60 })],
    ['a cycle start day', (s) => s.setCycleStartDay(5)],
    ['an import answer', (s) => s.recordImportAnswers('ordreDatesQif', { 'a.qif': 'jour-mois' } as never)],
    ['a reset', (s) => s.resetToSeed()],
    ['an import', (s) => s.commitImport([{ ...T1, hash: 'h' }])],
    ['a restore', (s) => s.restore(SOUND)],
    ['a backup read', (s) => s.importJSON(JSON.stringify(SOUND))],
    ['a peer’s change', (s) => s.applySynced({ transactions: [T1] }, { label: 'Synchronisation', destructive: false })],
    ['ids for sync', (s) => s.giveUniqueIds()],
  ];

  it.each(FAILURES)('when %s, the store says so, refuses every change and writes nothing', async (_, arrange) => {
    await arrange();
    // Old keys left behind must not stand in for the unread record either.
    storage = memoryStorage({ 'tallybook.transactions.v1': '[]' });
    const before = await everything();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const save = vi.spyOn(LocalDatabase.prototype, 'save');
    const keep = vi.spyOn(RestorePointArchive.prototype, 'keep');

    const store = await started();
    const refused = ATTEMPTS.filter(([, attempt]) => {
      try {
        attempt(store);
        return false;
      } catch {
        return true;
      }
    }).map(([name]) => name);
    await store.keepRestorePoint('avant restauration').catch(() => {});
    store.undo();
    await store.flush();
    await new Promise((resolve) => setTimeout(resolve, 300));

    expect(await everything()).toEqual(before);
    expect(save).not.toHaveBeenCalled();
    expect(keep).not.toHaveBeenCalled();
    expect(refused).toEqual(ATTEMPTS.map(([name]) => name));
    expect({ failed: store.readFailed, ready: store.ready, firstPaint: store.firstPaint }).toEqual({ failed: true, ready: false, firstPaint: undefined });
  });

  it('is read by a retry that succeeds, and only then can be changed', async () => {
    await new LocalDatabase().save(SOUND);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(LocalDatabase.prototype, 'load').mockRejectedValueOnce(new Error('lecture refusée'));
    const store = await started();
    expect(store.readFailed).toBe(true);

    await store.retry();
    expect({ failed: store.readFailed, ready: store.ready, transactions: store.transactions }).toEqual({ failed: false, ready: true, transactions: [T1] });
    store.add({ ...T1, description: 'Café' });
    await store.flush();
    expect((await stored())?.transactions.map((t) => t.description)).toEqual(['Café', 'Loyer']);
  });

  it('a retry of a document already read keeps the changes not saved yet', async () => {
    const store = await started();
    store.add(T1);
    const load = vi.spyOn(LocalDatabase.prototype, 'load');
    await store.retry();
    expect(load).not.toHaveBeenCalled();
    expect(store.transactions).toHaveLength(1);
  });

  it('stays unread when a retry fails too', async () => {
    await storedAs({ ...SOUND, version: 2 });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = await started();
    await store.retry();
    expect(store.readFailed).toBe(true);
    expect(() => store.add(T1)).toThrow();
  });
});

describe('a value nested 10,000 levels deep in one field', () => {
  const DEPTH = 10_000;
  const deepText = '['.repeat(DEPTH) + '"fond"' + ']'.repeat(DEPTH);
  const record = () => ({ ...T1, description: JSON.parse(deepText) });

  // The depth of the nesting in the description of the document's first record.
  function depthIn(document: BudgetDocument): number {
    let depth = 0;
    for (let value: unknown = document.transactions[0].description; Array.isArray(value); value = value[0]) depth++;
    return depth;
  }

  const fromDatabase = () =>
    vi.spyOn(LocalDatabase.prototype, 'load').mockResolvedValue({
      version: 1,
      transactions: [record()],
      config: DEFAULT_CONFIG,
      importedHashes: [],
    });
  const fromLegacy = () =>
    (storage = memoryStorage({ 'tallybook.transactions.v1': `[${JSON.stringify(T1).replace('"Loyer"', deepText)}]` }));

  it.each([
    ['the database', fromDatabase],
    ['legacy storage', fromLegacy],
  ])('from %s is kept through every later save', async (_, arrange) => {
    arrange();
    // Node's structured clone has a smaller stack than the web view's, so the writes are caught here.
    const save = vi.spyOn(LocalDatabase.prototype, 'save').mockResolvedValue();
    const store = await started();
    vi.useFakeTimers();
    try {
      store.add({ ...T1, description: 'Café' });
      await vi.advanceTimersByTimeAsync(250);
      expect(store.saveFailed).toBe(false);
      const written = save.mock.calls.at(-1)![0];
      expect(written.transactions.map((t) => typeof t.description)).toEqual(['string', 'object']);
      expect(depthIn({ ...written, transactions: written.transactions.slice(1) })).toBe(DEPTH);
    } finally {
      vi.useRealTimers();
    }
  });
});
