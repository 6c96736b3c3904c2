import { LocalDatabase } from './database';
import type { BudgetDocument } from './document';
import { DeltaEncoder } from './document-delta';
import type { WorkerReply, WorkerRequest } from './save-worker';

type Request = { kind: 'load' } | { kind: 'save'; document: BudgetDocument };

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

  async load(): Promise<BudgetDocument | undefined> {
    const document = await new LocalDatabase().load();
    if (document) this.#encoder.seed(document);
    // Its own read, made before any save it is asked for. Should it fail, the first save fails and the next sends every record.
    this.#ask({ kind: 'load' }).catch((error: unknown) => console.error(error));
    return document;
  }

  async save(document: BudgetDocument): Promise<void> {
    try {
      await this.#ask({ kind: 'save', document });
    } catch (error) {
      // The worker may lack records the page thinks it holds.
      this.#encoder = new DeltaEncoder();
      throw error;
    }
  }

  #ask(request: Request): Promise<void> {
    const worker = (this.#worker ??= this.#start());
    const id = ++this.#requests;
    const message: WorkerRequest =
      request.kind === 'load' ? { id, kind: 'load' } : { id, kind: 'save', ...this.#encoder.encode(request.document) };
    return new Promise((resolve, reject) => {
      this.#waiting.set(id, { resolve, reject });
      worker.postMessage(message);
    });
  }

  #start(): Worker {
    const worker = new Worker(new URL('./save-worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = ({ data }: MessageEvent<WorkerReply>) => {
      const waiting = this.#waiting.get(data.id);
      this.#waiting.delete(data.id);
      if (data.error === undefined) waiting?.resolve();
      else waiting?.reject(new Error(data.error));
    };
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
