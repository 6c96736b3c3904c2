import type { Bridge, BridgeReply } from './bridge';

/** How a request for one of the sync folder's files reaches the host: `fetch`, or a stand-in in tests. */
export type Fetch = (url: string, init: RequestInit) => Promise<Response>;

/** The host serves the sync folder's update files on the page's own origin, under this path. */
export const FILE_ROUTE = '/sync/';

const METHODS: Record<string, string> = { read: 'GET', write: 'PUT', remove: 'DELETE' };

type Failure = { ok: false; error: string; message: string };

/**
 * The sync worker's bridge: a file's `read`, `write` and `remove` go straight
 * to the host with `fetch`, their contents as bytes (`data`, a Uint8Array),
 * so no file crosses the page's thread; every other request goes through
 * `relay`, the page's script messages.
 */
export function withFileRoute(relay: Bridge, fetcher: Fetch): Bridge {
  return async (request) => {
    const method = METHODS[request.op];
    if (!method) return relay(request);
    const url = FILE_ROUTE + [request.budget, request.device, request.name].map((part) => encodeURIComponent(String(part))).join('/');
    try {
      const response = await fetcher(url, { method, cache: 'no-store', body: method === 'PUT' ? (request.data as Uint8Array<ArrayBuffer>) : undefined });
      if (!response.ok) return await failureOf(response);
      return (request.op === 'read' ? { ok: true, data: new Uint8Array(await response.arrayBuffer()) } : { ok: true }) as BridgeReply;
    } catch (error) {
      return { ok: false, error: 'io', message: error instanceof Error ? error.message : String(error) };
    }
  };
}

// The host answers a failure as `{error, message}`; anything else is a fault of its own.
async function failureOf(response: Response): Promise<Failure> {
  const text = await response.text();
  try {
    const { error, message } = JSON.parse(text) as Partial<Failure>;
    if (typeof error === 'string' && typeof message === 'string') return { ok: false, error, message };
  } catch {
    // Not JSON: said below with its status.
  }
  return { ok: false, error: 'io', message: `HTTP ${response.status}: ${text.slice(0, 200)}` };
}
