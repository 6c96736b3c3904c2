import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../domain';
import { platform } from '../platform';
import { LocalDatabase } from './database';
import type { WorkerReply, WorkerRequest } from './save-worker';
import { DeltaDecoder } from './document-delta';
import { WorkerDatabase, WorkerRestorePointArchive } from './worker-database';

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
      if (request.kind === 'records' || request.kind === 'hashes') return;
      queueMicrotask(() => this.onmessage?.({ data: { id: request.id, ...reply(request) } }));
    }
  };

beforeEach(() => {
  const factory = new IDBFactory();
  vi.spyOn(platform, 'indexedDB').mockImplementation(() => factory);
  // No paint comes unless a test says so.
  vi.spyOn(platform, 'afterNextPaint').mockImplementation(() => {});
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

  it('sends many new records and hashes ahead in parts, and a save asked for meanwhile only after them', async () => {
    const decoder = new DeltaDecoder();
    const written: unknown[] = [];
    const sizes: number[] = [];
    const hashSizes: number[] = [];
    vi.stubGlobal(
      'Worker',
      class extends BrokenWorker {
        postMessage(request: WorkerRequest) {
          if (request.kind === 'records') return void (sizes.push(request.fresh.length), decoder.add(request.fresh));
          if (request.kind === 'hashes') return void (hashSizes.push(request.hashes.length), decoder.addHashes(request.hashes));
          if (request.kind === 'save') {
            sizes.push(request.fresh.length);
            hashSizes.push(request.importedHashes?.length ?? -1);
            written.push(decoder.decode(request));
          }
          queueMicrotask(() => this.onmessage?.({ data: { id: request.id } }));
        }
      },
    );
    const database = new WorkerDatabase();
    const record = { id: '', date: '', cycle: '', description: 'a', montant: -1, panier: 'Envie', sousCategorie: 'Autre' };
    const records = Array.from({ length: 4500 }, (_, i) => ({ ...record, id: `r${i}` }));
    const importedHashes = Array.from({ length: 12_000 }, (_, i) => `h${i}`);
    const first = { ...stored, transactions: records, importedHashes };
    const second = { ...first, transactions: [...records, { ...record, id: 'last' }] };
    await Promise.all([database.save(first), database.save(second)]);
    expect(sizes).toEqual([2000, 2000, 500, 1]);
    // The second save's hashes are the same list: not sent again.
    expect(hashSizes).toEqual([5000, 5000, 2000, -1]);
    expect(written).toEqual([first, second]);
  });

  it('sends a restore point as numbers of the records the worker holds plus the new ones, with its facts; a refusal rejects', async () => {
    await new LocalDatabase().save(stored);
    const sent: WorkerRequest[] = [];
    vi.stubGlobal('Worker', answering((r) => (sent.push(r), r.kind === 'restore-point' && sent.length === 3 ? { error: 'QuotaExceededError' } : {})));
    const database = new WorkerDatabase();
    const read = (await database.load())!;
    const record = { id: 'a', date: '', cycle: '', description: 'a', montant: -1, panier: 'Envie', sousCategorie: 'Autre' };
    const facts = { takenAt: 1, cause: 'avant restauration', count: 1 };
    const next = { ...read, transactions: [record] };
    const archive = new WorkerRestorePointArchive(database);
    await archive.keepDocument(next, facts);
    await expect(archive.keepDocument(next, facts)).rejects.toThrow('QuotaExceededError');
    await archive.keepDocument(next, facts);

    const decoder = new DeltaDecoder();
    decoder.seed(read);
    const [, first, second, third] = sent;
    expect(first).toMatchObject({ kind: 'restore-point', facts });
    if (first?.kind !== 'restore-point' || second?.kind !== 'restore-point' || third?.kind !== 'restore-point') throw new Error('not restore points');
    expect(decoder.decode(first)).toEqual(next);
    // Known records go by number; after a refusal the worker may lack them, so they go again.
    expect([second.fresh.length, third.fresh.length]).toEqual([0, 1]);
  });

  it('asks the worker to read the record after the first paint, or before a save that comes sooner', async () => {
    await new LocalDatabase().save(stored);
    const sent: WorkerRequest['kind'][] = [];
    vi.stubGlobal('Worker', answering((r) => (sent.push(r.kind), {})));
    const painted = vi.mocked(platform.afterNextPaint);

    const early = new WorkerDatabase();
    await early.load();
    await early.save(stored);
    painted.mock.calls[0]![0]();
    expect(sent).toEqual(['load', 'save']);

    sent.length = 0;
    const idle = new WorkerDatabase();
    await idle.load();
    expect(sent).toEqual([]);
    painted.mock.calls[1]![0]();
    await idle.save(stored);
    expect(sent).toEqual(['load', 'save']);
  });
});
