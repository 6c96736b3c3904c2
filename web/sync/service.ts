import type { Transaction } from '../domain';
import type { Bridge, BridgeRequest } from './bridge';
import { newestFirst, RECORDS_PER_MESSAGE, type RecordChanges } from './changes';
import { SyncEngine, type EngineEvent, type OpenRequest, type OpenResult, type StateStore } from './engine';
import { withFileRoute, type Fetch } from './file-route';

/** What the page asks of the worker. */
export type ToWorker =
  | { type: 'records'; records: Transaction[] }
  | { type: 'open'; request: OpenRequest }
  | { type: 'local'; changes: RecordChanges }
  | { type: 'changed' }
  | { type: 'close' }
  | { type: 'bridge-reply'; id: number; reply: Awaited<ReturnType<Bridge>> };

/** What the worker tells the page. */
export type FromWorker =
  | EngineEvent
  | { type: 'remote-records'; records: Transaction[] }
  | { type: 'opened'; result: OpenResult }
  | { type: 'closed' }
  | { type: 'bridge'; id: number; request: BridgeRequest };

export interface Port {
  postMessage(message: unknown): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

/**
 * Runs a sync engine behind `port`. Its files go to the host with `fetcher`;
 * its other folder requests go out through the page.
 */
export function serve(port: Port, states: StateStore, fetcher: Fetch): void {
  const waiting = new Map<number, (reply: Awaited<ReturnType<Bridge>>) => void>();
  let next = 0;
  const relay: Bridge = (request) =>
    new Promise((resolve) => {
      next += 1;
      waiting.set(next, resolve);
      port.postMessage({ type: 'bridge', id: next, request } satisfies FromWorker);
    });
  const post = (message: FromWorker) => {
    // A peer's records go ahead in slices, as the store's came: no one message holds the page's thread long.
    if (message.type === 'remote' && message.changes.put.length > RECORDS_PER_MESSAGE) {
      // In the list's order, so that the page merges them without a sort.
      const put = newestFirst(message.changes.put);
      for (let start = 0; start < put.length; start += RECORDS_PER_MESSAGE) {
        port.postMessage({ type: 'remote-records', records: put.slice(start, start + RECORDS_PER_MESSAGE) } satisfies FromWorker);
      }
      message = { ...message, changes: { ...message.changes, put: [] } };
    }
    port.postMessage(message);
  };
  const engine = new SyncEngine(withFileRoute(relay, fetcher), states, post);
  // The store's records arrive in slices before 'open', so that no one message holds the page's thread long.
  let records: Transaction[] = [];
  port.onmessage = ({ data }: MessageEvent<ToWorker>) => {
    if (data.type === 'bridge-reply') {
      waiting.get(data.id)?.(data.reply);
      waiting.delete(data.id);
    } else if (data.type === 'records') records.push(...data.records);
    else if (data.type === 'open') {
      const parts = { ...data.request.parts, transactions: records };
      records = [];
      engine.open({ ...data.request, parts }).then(
        (result) => post({ type: 'opened', result }),
        (error: unknown) => post({ type: 'opened', result: { ok: false, message: error instanceof Error ? error.message : String(error) } }),
      );
    } else if (data.type === 'local') engine.local(data.changes);
    else if (data.type === 'changed') void engine.pull();
    else if (data.type === 'close') void engine.close().finally(() => post({ type: 'closed' }));
  };
}
