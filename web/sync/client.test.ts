import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG, type Transaction } from '../domain';
import { platform } from '../platform';
import { BudgetStore } from '../store';
import { SyncClient } from './client.svelte';
import { FOLDER_NOT_CHOSEN, SyncEngine } from './engine';
import { DEFAULT_FOLDER, FakeFolder } from './fake-bridge';
import { serve, type ToWorker } from './service';
import { readSyncSettings, writeSyncSettings } from './settings';

const PEER = 'bbbbbbbb-0000-4000-8000-000000000002';
const DEVICE = 'aaaaaaaa-0000-4000-8000-000000000001';
const BUDGET = '11111111-2222-4333-8444-555555555555';

const record = (id: string, extra: Partial<Transaction> = {}): Transaction => ({
  id, date: '2024-03-01', cycle: '2024 mars', description: id, montant: -10, panier: 'Besoin', sousCategorie: 'Autre', ...extra,
});

class MemoryStorage {
  #items = new Map<string, string>();
  getItem(key: string) {
    return this.#items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.#items.set(key, value);
  }
}

const memoryStates = () => {
  const saved = new Map();
  return { load: async (id: string) => saved.get(id), save: async (id: string, state: unknown) => void saved.set(id, state) };
};

/**
 * The page's client with its worker on a message channel, as in the window,
 * what the client posted to the worker, and the store's saves; an error
 * stands for a document the store could not read.
 */
async function page(folder: FakeFolder, transactions: Transaction[] | Error) {
  const save = vi.fn(async () => {});
  const store = new BudgetStore(
    {
      load: async () => {
        if (transactions instanceof Error) throw transactions;
        return { version: 1, transactions, config: DEFAULT_CONFIG, importedHashes: [] };
      },
      save,
    },
    { keepDocument: async () => {}, list: async () => [], read: async () => '' },
  );
  await store.init();
  const { messages, fetch } = folder.window();
  const posted: ToWorker[] = [];
  const client = new SyncClient(store, () => messages, () => {
    const channel = new MessageChannel();
    serve(channel.port2 as never, memoryStates(), fetch);
    const port = channel.port1;
    const post = port.postMessage.bind(port);
    return Object.assign(port, {
      terminate: () => port.close(),
      postMessage: (message: ToWorker) => {
        posted.push(message);
        post(message);
      },
    }) as never;
  });
  return { store, client, posted, save };
}

async function peer(folder: FakeFolder, budgetId: string, transactions: Transaction[]) {
  const engine = new SyncEngine(folder.bridge(), memoryStates(), () => {});
  await engine.open({ folder: DEFAULT_FOLDER, device: PEER, budgetId, parts: { transactions, config: DEFAULT_CONFIG, importedHashes: [] } });
  return engine;
}

const ownFiles = (folder: FakeFolder) => [...folder.files.keys()].filter((path) => !path.includes(PEER));

beforeEach(() => {
  vi.stubGlobal('localStorage', new MemoryStorage());
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe('the page’s client', { timeout: 30_000 }, () => {
  it('turning sync on keeps the budget id in the document and the device’s settings, never the passphrase', async () => {
    const folder = new FakeFolder();
    const { store, client } = await page(folder, [record('a')]);
    await client.enable(DEFAULT_FOLDER, 'secret');
    expect(client.on).toBe(true);
    expect(store.config.idBudgetSync).toMatch(/^[0-9a-f-]{36}$/);
    const stored = JSON.stringify(readSyncSettings());
    expect(stored).not.toContain('secret');
    expect(readSyncSettings()).toMatchObject({ on: true, folder: DEFAULT_FOLDER, check: expect.stringMatching(/^[0-9a-f]{32}$/) });
    expect(ownFiles(folder)).toHaveLength(1);
  });

  it('says to choose the folder again when the host refuses the one the settings name', async () => {
    const folder = new FakeFolder();
    const { client } = await page(folder, [record('a')]);
    // Typed in, or chosen before the host recorded its choices.
    writeSyncSettings({ on: true, folder: '/home/user/.ssh', device: 'dddddddd-0000-4000-8000-000000000001', check: null });
    await client.resume();
    expect(client.on).toBe(false);
    expect(client.error).toBe(FOLDER_NOT_CHOSEN);
    expect(folder.files.size).toBe(0);
  });

  it('a peer’s change is one undoable store change, labelled, and is not sent back', async () => {
    const folder = new FakeFolder();
    const { store, client, posted } = await page(folder, [record('a')]);
    await client.enable(DEFAULT_FOLDER, '');
    const engine = await peer(folder, store.config.idBudgetSync!, [record('p')]);
    await engine.flush();
    const written = ownFiles(folder).length;
    posted.length = 0;
    (globalThis as { tallybookSyncChanged?: () => void }).tallybookSyncChanged?.();
    await vi.waitFor(() => expect(store.transactions.map((t) => t.id)).toEqual(['a', 'p']));
    expect(store.lastChange?.label).toBe('Synchronisation');

    store.undo();
    expect(store.transactions.map((t) => t.id)).toEqual(['a']);
    // Undoing it is this device's change, so the peer sees it too.
    await vi.waitFor(() => expect(ownFiles(folder).length).toBeGreaterThan(written), { timeout: 2000 });
    // The client sends changes in order: had the peer's gone back, it would come before the undo's.
    expect(posted.filter((message) => message.type === 'local')).toEqual([{ type: 'local', changes: expect.objectContaining({ put: [], remove: ['p'] }) }]);
  });

  it('records more than one message holds cross whole both ways', async () => {
    const folder = new FakeFolder();
    const many = Array.from({ length: 4500 }, (_, i) => record(`r${i}`));
    const { store, client } = await page(folder, many);
    await client.enable(DEFAULT_FOLDER, '');
    const events: { changes: { put: Transaction[] } }[] = [];
    const engine = new SyncEngine(folder.bridge(), memoryStates(), (e) => void (e.type === 'remote' && events.push(e)));
    const theirs = Array.from({ length: 4100 }, (_, i) => record(`p${i}`, { date: '2024-02-01' }));
    await engine.open({ folder: DEFAULT_FOLDER, device: PEER, budgetId: store.config.idBudgetSync, parts: { transactions: theirs, config: DEFAULT_CONFIG, importedHashes: [] } });
    expect(events[0].changes.put).toHaveLength(4500);
    (globalThis as { tallybookSyncChanged?: () => void }).tallybookSyncChanged?.();
    await vi.waitFor(() => expect(store.transactions).toHaveLength(8600));
    expect(store.transactions.at(-1)?.id).toBe('p4099');
    // One change for all of them: one undo step takes them all back.
    expect(store.lastChange?.label).toBe('Synchronisation');
    store.undo();
    expect(store.transactions).toHaveLength(4500);
  });

  it('an entry made while a peer’s records merge, a slice at a time, is kept beside them', async () => {
    const folder = new FakeFolder();
    const { store, client } = await page(folder, [record('a')]);
    await client.enable(DEFAULT_FOLDER, '');
    const engine = await peer(folder, store.config.idBudgetSync!, Array.from({ length: 3000 }, (_, i) => record(`p${i}`)));
    await engine.flush();
    // Every slice runs out of time at once; the entry comes in the merge's first pause.
    let clock = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (clock += 100));
    const pause = platform.nextTask.bind(platform);
    let pauses = 0;
    vi.spyOn(platform, 'nextTask').mockImplementation(() => {
      if (++pauses === 1) store.add(record('mine', { date: '2024-04-01' }));
      return pause();
    });
    (globalThis as { tallybookSyncChanged?: () => void }).tallybookSyncChanged?.();
    await vi.waitFor(() => expect(store.transactions).toHaveLength(3002));
    expect(pauses).toBeGreaterThan(1);
    expect(store.transactions.slice(0, 2).map((t) => t.description)).toEqual(['mine', 'a']);
    vi.restoreAllMocks();
  });

  it('records restored without ids of their own get fresh ones before they are synced', async () => {
    const folder = new FakeFolder();
    const { store, client } = await page(folder, []);
    await client.enable(DEFAULT_FOLDER, '');
    store.restore({ version: 1, transactions: [record('x'), record('x'), { ...record('y'), id: undefined as never }], config: DEFAULT_CONFIG, importedHashes: [] });
    const ids = store.transactions.map((t) => t.id);
    expect(new Set(ids).size).toBe(3);
    expect(ids[0]).toBe('x');
    store.undo();
    expect(store.transactions).toEqual([]);
  });

  it('a folder holding another budget is refused and sync stays off', async () => {
    const folder = new FakeFolder();
    folder.files.set(`11111111-2222-4333-8444-555555555555/${PEER}/000000000001.update`, new Uint8Array());
    const { store, client } = await page(folder, [record('a')]);
    store.applySynced({ config: { ...store.config, idBudgetSync: '99999999-2222-4333-8444-555555555555' } }, { label: 'x', destructive: false });
    await client.enable(DEFAULT_FOLDER, '');
    expect(client.on).toBe(false);
    expect(client.error).toBe('Ce dossier contient un autre budget : la synchronisation est refusée.');
    expect(readSyncSettings()?.on).not.toBe(true);
  });

  it('does not resume over a document that could not be read: nothing goes out, nothing comes in', async () => {
    const folder = new FakeFolder();
    await (await peer(folder, BUDGET, [record('p')])).flush();
    const files = [...folder.files.keys()];
    writeSyncSettings({ on: true, folder: '/sync', device: DEVICE, check: null });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { store, client, posted, save } = await page(folder, new Error('illisible'));

    await client.resume();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(posted).toEqual([]);
    expect([...folder.files.keys()]).toEqual(files);
    expect(save).not.toHaveBeenCalled();
    expect({ on: client.on, transactions: store.transactions }).toEqual({ on: false, transactions: [] });
    vi.restoreAllMocks();
  });

  it('the folder disappearing stops sync with a message and keeps the records', async () => {
    const folder = new FakeFolder();
    const { store, client } = await page(folder, [record('a')]);
    await client.enable(DEFAULT_FOLDER, '');
    (globalThis as { tallybookSyncChanged?: (e: object) => void }).tallybookSyncChanged?.({ removed: true });
    await vi.waitFor(() => expect(client.on).toBe(false));
    expect(client.error).toBe('Le dossier de synchronisation a disparu : la synchronisation est arrêtée.');
    expect(store.transactions.map((t) => t.id)).toEqual(['a']);
  });
});
