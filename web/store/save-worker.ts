// Reads the document for the page once, then writes it off the page's thread:
// the structured clone of a large document into IndexedDB would otherwise
// hold the page for tens of ms at each save. Having read it, the worker holds
// the same records as the page, so a save sends only what changed.
import { LocalDatabase } from './database';
import type { BudgetDocument } from './document';
import { DeltaDecoder, type DocumentDelta } from './document-delta';

export type WorkerRequest = { id: number } & ({ kind: 'load' } | ({ kind: 'save' } & DocumentDelta));
export interface WorkerReply {
  id: number;
  document?: BudgetDocument;
  error?: string;
}

const decoder = new DeltaDecoder();
const database = new LocalDatabase();
let last: Promise<unknown> = Promise.resolve();

self.onmessage = ({ data }: MessageEvent<WorkerRequest>) => {
  // One request after the other, in the order the page made them.
  last = last.then(() => answer(data)).then(
    (document) => self.postMessage({ id: data.id, document } satisfies WorkerReply),
    (error: unknown) => self.postMessage({ id: data.id, error: String(error) } satisfies WorkerReply),
  );
};

async function answer(request: WorkerRequest): Promise<BudgetDocument | undefined> {
  if (request.kind === 'load') {
    const document = await database.load();
    if (document) decoder.seed(document);
    return document;
  }
  await database.save(decoder.decode(request));
  return undefined;
}
