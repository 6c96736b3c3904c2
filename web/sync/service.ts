import type { Bridge, BridgeRequest } from './bridge';
import { cutChanges, newestFirst, PartsAhead, type ChangesPart, type RecordChanges } from './changes';
import { SyncEngine, type EngineEvent, type OpenRequest, type OpenResult, type StateStore } from './engine';
import { withFileRoute, type Fetch } from './file-route';

/** What the page asks of the worker. */
export type ToWorker =
  // Ahead of the 'open' or 'local' message that completes it.
  | { type: 'part'; part: ChangesPart }
  | { type: 'open'; request: OpenRequest }
  | { type: 'local'; changes: RecordChanges }
  | { type: 'changed' }
  | { type: 'close' }
  | { type: 'bridge-reply'; id: number; reply: Awaited<ReturnType<Bridge>> };

/** What the worker tells the page. */
export type FromWorker =
  | EngineEvent
  // Ahead of the 'remote' message that completes it.
  | { type: 'remote-part'; part: ChangesPart }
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
    // A peer's long lists go ahead in parts, as the store's came: no one message holds the page's thread long.
    if (message.type === 'remote') {
      // In the list's order, so that the page merges them without a sort.
      const { ahead, rest } = cutChanges({ ...message.changes, put: newestFirst(message.changes.put) });
      for (const part of ahead) port.postMessage({ type: 'remote-part', part } satisfies FromWorker);
      message = { ...message, changes: rest };
    }
    port.postMessage(message);
  };
  const engine = new SyncEngine(withFileRoute(relay, fetcher), states, post);
  // The store's long lists arrive in parts before 'open' or 'local', so that no one message holds the page's thread long.
  const ahead = new PartsAhead();
  port.onmessage = ({ data }: MessageEvent<ToWorker>) => {
    if (data.type === 'bridge-reply') {
      waiting.get(data.id)?.(data.reply);
      waiting.delete(data.id);
    } else if (data.type === 'part') ahead.add(data.part);
    else if (data.type === 'open') {
      const sent = data.request.parts;
      const whole = ahead.complete({ put: [...sent.transactions], remove: [], hashes: [...sent.importedHashes] });
      const parts = { ...sent, transactions: whole.put, importedHashes: whole.hashes ?? [] };
      engine.open({ ...data.request, parts }).then(
        (result) => post({ type: 'opened', result }),
        (error: unknown) => post({ type: 'opened', result: { ok: false, message: error instanceof Error ? error.message : String(error) } }),
      );
    } else if (data.type === 'local') engine.local(ahead.complete(data.changes));
    else if (data.type === 'changed') void engine.pull();
    else if (data.type === 'close') void engine.close().finally(() => post({ type: 'closed' }));
  };
}
