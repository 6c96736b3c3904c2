import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../domain';
import { platform } from '../platform';
import { LocalDatabase } from './database';
import type { WorkerReply, WorkerRequest } from './save-worker';
import { WorkerDatabase } from './worker-database';

const stored = { version: 1, transactions: [], config: DEFAULT_CONFIG, importedHashes: [] };

// A worker whose script never ran (refused, or failed to load): its first message ends in an error event.
class BrokenWorker {
  onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
  onmessage: ((event: { data: WorkerReply }) => void) | null = null;
  postMessage(_request: WorkerRequest) {
    queueMicrotask(() => this.onerror?.({ message: 'script refusé', preventDefault() {} }));
  }
  terminate() {}
}

// A worker that answers every request with the same outcome.
const answering = (reply: (request: WorkerRequest) => Omit<WorkerReply, 'id'>) =>
  class extends BrokenWorker {
    postMessage(request: WorkerRequest) {
      queueMicrotask(() => this.onmessage?.({ data: { id: request.id, ...reply(request) } }));
    }
  };

beforeEach(() => {
  const factory = new IDBFactory();
  vi.spyOn(platform, 'indexedDB').mockImplementation(() => factory);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('WorkerDatabase', () => {
  it('reads the record whether or not the worker runs, and reports each save a broken one gets as failed', async () => {
    await new LocalDatabase().save(stored);
    vi.stubGlobal('Worker', BrokenWorker);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const database = new WorkerDatabase();
    expect(await database.load()).toEqual(stored);
    await expect(database.save(stored)).rejects.toThrow('script refusé');
    await expect(database.save(stored)).rejects.toThrow('script refusé');
  });

  it('passes on a write the worker could not make as a failure', async () => {
    vi.stubGlobal('Worker', answering(() => ({ error: 'QuotaExceededError' })));
    await expect(new WorkerDatabase().save(stored)).rejects.toThrow('QuotaExceededError');
  });

  it('after a failed save sends every record again, since the worker may lack some', async () => {
    await new LocalDatabase().save(stored);
    const sent: WorkerRequest[] = [];
    vi.stubGlobal('Worker', answering((r) => (sent.push(r), r.kind === 'save' && sent.length === 2 ? { error: 'opération 0 inconnue' } : {})));
    const database = new WorkerDatabase();
    const read = (await database.load())!;
    const record = { id: 'a', date: '', cycle: '', description: 'a', montant: -1, panier: 'Envie', sousCategorie: 'Autre' };
    const next = { ...read, transactions: [record] };
    await expect(database.save(next)).rejects.toThrow('opération 0 inconnue');
    await database.save(next);
    expect(sent.map((r) => (r.kind === 'save' ? r.fresh.length : r.kind))).toEqual(['load', 1, 1]);
  });
});
