import { describe, expect, it } from 'vitest';
import { BridgeError, call, failureText, type Bridge } from './bridge';
import { withFileRoute, type Fetch } from './file-route';

const BUDGET = '0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4d';
const DEVICE = '11111111-2222-4333-8444-555555555555';
const file = { budget: BUDGET, device: DEVICE, name: '000000000001.update' };

/** A route answering every request with `answer`, recording what it was asked. */
function route(answer: () => Response | Promise<Response>) {
  const asked: { url: string; init: RequestInit }[] = [];
  const fetcher: Fetch = async (url, init) => {
    asked.push({ url, init });
    return answer();
  };
  const relayed: string[] = [];
  const relay: Bridge = async (request) => {
    relayed.push(request.op);
    return { ok: true, files: [] };
  };
  return { bridge: withFileRoute(relay, fetcher), asked, relayed };
}

describe('a file’s requests on the sync route', () => {
  it('writes, reads and removes by method, the contents as bytes', async () => {
    const bytes = Uint8Array.of(0, 255, 1, 2);
    const { bridge, asked } = route(() => new Response(bytes, { status: 200 }));
    await call(bridge, { op: 'write', ...file, data: bytes });
    const { data } = await call<{ data: Uint8Array }>(bridge, { op: 'read', ...file });
    await call(bridge, { op: 'remove', ...file });
    expect(data).toEqual(bytes);
    expect(asked.map(({ url, init }) => [init.method, url, init.body])).toEqual([
      ['PUT', `/sync/${BUDGET}/${DEVICE}/000000000001.update`, bytes],
      ['GET', `/sync/${BUDGET}/${DEVICE}/000000000001.update`, undefined],
      ['DELETE', `/sync/${BUDGET}/${DEVICE}/000000000001.update`, undefined],
    ]);
  });

  it('keeps a name that is not the layout’s one segment of the path, for the host to refuse', async () => {
    const { bridge, asked } = route(() => new Response(null, { status: 204 }));
    await call(bridge, { op: 'remove', budget: 'a b', device: 'a/b', name: '1.update?x#y' });
    expect(asked[0].url).toBe('/sync/a%20b/a%2Fb/1.update%3Fx%23y');
  });

  it('leaves every other request to the page’s script messages', async () => {
    const { bridge, asked, relayed } = route(() => new Response(null, { status: 204 }));
    await call(bridge, { op: 'list', budget: BUDGET });
    await call(bridge, { op: 'open', folder: '/s', device: DEVICE });
    expect(relayed).toEqual(['list', 'open']);
    expect(asked).toEqual([]);
  });

  it.each<[string, () => Response | Promise<Response>, string, string]>([
    ['the host’s code', () => Response.json({ error: 'read-only', message: 'write: Read-only file system' }, { status: 409 }), 'read-only',
      'Le dossier de synchronisation est en lecture seule : les modifications restent sur cet appareil.'],
    ['no folder open', () => Response.json({ error: 'not-open', message: 'no sync folder is open' }, { status: 409 }), 'not-open',
      'Le dossier de synchronisation n’est plus ouvert.'],
    ['a failure that is not the route’s', () => new Response('asset not found', { status: 500 }), 'io',
      'Erreur du dossier de synchronisation (HTTP 500: asset not found).'],
    ['JSON without a code', () => Response.json({ detail: 'x' }, { status: 400 }), 'io', 'Erreur du dossier de synchronisation (HTTP 400: {"detail":"x"}).'],
    ['a failed load', () => Promise.reject(new TypeError('Load failed')), 'io', 'Erreur du dossier de synchronisation (Load failed).'],
  ])('says a failure as the bridge does: %s', async (_, answer, code, text) => {
    const { bridge } = route(answer);
    const failure = await call(bridge, { op: 'write', ...file, data: new Uint8Array(1) }).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(BridgeError);
    expect((failure as BridgeError).code).toBe(code);
    expect(failureText(failure)).toBe(text);
  });
});
