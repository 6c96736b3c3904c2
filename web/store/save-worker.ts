// Writes the document off the page's thread: the structured clone of a large
// document into IndexedDB would otherwise hold the page for tens of ms at each
// save. It reads the record once at start, as the page does, so both hold the
// same records in the same places and a save sends only what changed.
import { LocalDatabase } from './database';
import { DeltaDecoder, type DocumentDelta } from './document-delta';
import { RestorePointArchive, type RestorePointFacts } from './restore-points';

export type WorkerRequest =
  | ({ id: number } & (
      | { kind: 'load' }
      | ({ kind: 'save' } & DocumentDelta)
      | ({ kind: 'restore-point'; facts: RestorePointFacts } & DocumentDelta)
    ))
  // New records, or the leading hashes, sent ahead of the save or restore point that lists them; no reply.
  | { kind: 'records'; fresh: DocumentDelta['fresh'] }
  | { kind: 'hashes'; hashes: string[] };
export interface WorkerReply {
  id: number;
  error?: string;
}

const decoder = new DeltaDecoder();
const database = new LocalDatabase();
const archive = new RestorePointArchive();
let last: Promise<unknown> = Promise.resolve();

self.onmessage = ({ data }: MessageEvent<WorkerRequest>) => {
  // One request after the other, in the order the page made them.
  if (data.kind === 'records' || data.kind === 'hashes') {
    last = last.then(() => (data.kind === 'records' ? decoder.add(data.fresh) : decoder.addHashes(data.hashes)));
    return;
  }
  last = last.then(() => answer(data)).then(
    () => self.postMessage({ id: data.id } satisfies WorkerReply),
    (error: unknown) => self.postMessage({ id: data.id, error: String(error) } satisfies WorkerReply),
  );
};

async function answer(request: Exclude<WorkerRequest, { kind: 'records' | 'hashes' }>): Promise<void> {
  if (request.kind === 'load') {
    const document = await database.load();
    if (document) decoder.seed(document);
  } else if (request.kind === 'save') {
    await database.save(decoder.decode(request));
  } else {
    // A restore point costs the page nothing but the message: its text is made here.
    await archive.keep(JSON.stringify(decoder.decode(request)), request.facts);
  }
}
