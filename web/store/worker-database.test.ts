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
  postMessage() {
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
  it('reads the record itself when the worker cannot run, and reports each save as failed', async () => {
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

  it('settles each request with its own answer', async () => {
    vi.stubGlobal('Worker', answering((r) => (r.kind === 'load' ? { document: stored } : {})));
    const database = new WorkerDatabase();
    const [read, saved] = await Promise.all([database.load(), database.save(stored)]);
    expect(read).toEqual(stored);
    expect(saved).toBeUndefined();
  });
});
