import { platform } from '../platform';
import { inSlices, leadingParts } from '../slices';
import { LocalDatabase } from './database';
import type { BudgetDocument } from './document';
import { DeltaEncoder } from './document-delta';
import { RestorePointArchive, type RestorePointFacts } from './restore-points';
import type { WorkerReply, WorkerRequest } from './save-worker';

type Request =
  | { kind: 'load' }
  | { kind: 'save'; document: BudgetDocument }
  | { kind: 'restore-point'; document: BudgetDocument; facts: RestorePointFacts };

/** New records per message to the worker: a part's copy takes a few ms of the page's thread. */
const RECORDS_PER_PART = 2000;
/** Hashes per message: short texts, a few of them copy as fast as a record. */
const HASHES_PER_PART = 5000;

interface Waiting {
  resolve: () => void;
  reject: (error: Error) => void;
}

/**
 * The document's record, written by a worker. The page reads the record as
 * ever; the worker reads it too, so both hold the same records in the same
 * places, and a save sends only what changed since the last message
 * (`DeltaEncoder`): the page's thread does a lookup per record rather than
 * a clone of every record.
 */
export class WorkerDatabase {
  #worker: Worker | undefined;
  #encoder = new DeltaEncoder();
  #waiting = new Map<number, Waiting>();
  #requests = 0;
  #sending = Promise.resolve();
  #loadAsked = false;

  async load(): Promise<BudgetDocument | undefined> {
    const document = await new LocalDatabase().load();
    if (document) this.#encoder.seed(document);
    // The worker's own read waits for the page's first paint, so that the two
    // reads do not share the start; a save asked for earlier sends it first.
    platform.afterNextPaint(() => this.#startLoad());
    return document;
  }

  loadFirstPaint(): Promise<unknown> {
    return new LocalDatabase().loadFirstPaint();
  }

  // Should the worker's read fail, the first save fails and the next sends every record.
  #startLoad(): void {
    if (this.#loadAsked) return;
    this.#loadAsked = true;
    this.#ask({ kind: 'load' }).catch((error: unknown) => console.error(error));
  }

  save(document: BudgetDocument): Promise<void> {
    return this.#send({ kind: 'save', document });
  }

  /** Keeps `document` as a restore point; the worker writes its text. */
  keepRestorePoint(document: BudgetDocument, facts: RestorePointFacts): Promise<void> {
    return this.#send({ kind: 'restore-point', document, facts });
  }

  async #send(request: Request & { document: BudgetDocument }): Promise<void> {
    this.#startLoad();
    try {
      await this.#ask(request);
    } catch (error) {
      // The worker may lack records the page thinks it holds.
      this.#encoder = new DeltaEncoder();
      throw error;
    }
  }

  #ask(request: Request): Promise<void> {
    const id = ++this.#requests;
    const reply = new Promise<void>((resolve, reject) => this.#waiting.set(id, { resolve, reject }));
    // Sent one after the other: a request's parts must all reach the worker before the next request's.
    this.#sending = this.#sending
      .then(() => this.#post(id, request))
      .catch((error: unknown) => this.#settle(id, error instanceof Error ? error : new Error(String(error))));
    return reply;
  }

  /**
   * Posts the request. Many new records (a restore, an import, a peer's
   * records) are numbered in slices and go ahead in parts, as do a long list
   * of hashes, each copied in a task of its own, so that no one step holds
   * the page's thread.
   */
  async #post(id: number, request: Request): Promise<void> {
    const worker = (this.#worker ??= this.#start());
    if (request.kind === 'load') return worker.postMessage({ id, kind: 'load' } satisfies WorkerRequest);
    const delta = await inSlices(this.#encoder.encoding(request.document));
    const fresh = await postAhead(worker, delta.fresh, RECORDS_PER_PART, (part) => ({ kind: 'records', fresh: part }));
    const hashes = delta.importedHashes;
    const importedHashes = hashes && (await postAhead(worker, hashes, HASHES_PER_PART, (part) => ({ kind: 'hashes', hashes: part })));
    const rest = { ...delta, fresh, importedHashes };
    worker.postMessage(
      (request.kind === 'save' ? { id, kind: 'save', ...rest } : { id, kind: 'restore-point', facts: request.facts, ...rest }) satisfies WorkerRequest,
    );
  }

  #settle(id: number, error?: Error): void {
    const waiting = this.#waiting.get(id);
    this.#waiting.delete(id);
    if (error === undefined) waiting?.resolve();
    else waiting?.reject(error);
  }

  #start(): Worker {
    const worker = new Worker(new URL('./save-worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = ({ data }: MessageEvent<WorkerReply>) =>
      this.#settle(data.id, data.error === undefined ? undefined : new Error(data.error));
    worker.onerror = (event) => {
      event.preventDefault();
      this.#stop(new Error(event.message || 'enregistreur arrêté'));
    };
    return worker;
  }

  // A worker that failed has lost what it knew: every pending request fails, the next starts afresh.
  #stop(error: Error): void {
    this.#worker?.terminate();
    this.#worker = undefined;
    this.#encoder = new DeltaEncoder();
    for (const waiting of this.#waiting.values()) waiting.reject(error);
    this.#waiting.clear();
  }
}

/** Posts the leading parts of `list`, each in a task of its own; returns what is left for the request itself. */
async function postAhead<T>(worker: Worker, list: T[], size: number, message: (part: T[]) => WorkerRequest): Promise<T[]> {
  const [parts, rest] = leadingParts(list, size);
  for (const part of parts) {
    worker.postMessage(message(part));
    await platform.nextTask();
  }
  return rest;
}

/** Restore points taken by the save worker, which already holds the document's records. */
export class WorkerRestorePointArchive extends RestorePointArchive {
  constructor(private readonly database: WorkerDatabase) {
    super();
  }

  override keepDocument(document: BudgetDocument, facts: RestorePointFacts): Promise<void> {
    return this.database.keepRestorePoint(document, facts);
  }
}
