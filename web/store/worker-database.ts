import { LocalDatabase } from './database';
import type { BudgetDocument } from './document';
import { DeltaEncoder } from './document-delta';
import type { WorkerReply, WorkerRequest } from './save-worker';

type Request = { kind: 'load' } | { kind: 'save'; document: BudgetDocument };

interface Waiting {
  resolve: (document: BudgetDocument | undefined) => void;
  reject: (error: Error) => void;
}

/**
 * The document's record, read and written by a worker: the page's thread
 * sends only what changed since the last message (`DeltaEncoder`), so a save
 * holds it for a lookup per record rather than a clone of every record.
 */
export class WorkerDatabase {
  #worker: Worker | undefined;
  #encoder = new DeltaEncoder();
  #waiting = new Map<number, Waiting>();
  #requests = 0;

  async load(): Promise<BudgetDocument | undefined> {
    try {
      const document = await this.#ask({ kind: 'load' });
      if (document) this.#encoder.seed(document);
      return document;
    } catch (error) {
      // Without a worker the page reads the record itself; the next save sends every record.
      console.error(error);
      this.#stop(error as Error);
      return new LocalDatabase().load();
    }
  }

  async save(document: BudgetDocument): Promise<void> {
    await this.#ask({ kind: 'save', document });
  }

  #ask(request: Request): Promise<BudgetDocument | undefined> {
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
      if (data.error === undefined) waiting?.resolve(data.document);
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
