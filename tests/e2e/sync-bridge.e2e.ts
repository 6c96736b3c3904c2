import { mkdirSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { App, freshHome } from './app';

// The host's side of sync, driven as the page drives it: messages to
// `tallybookSync` and the calls of `window.tallybookSyncChanged`.

const BUDGET = '0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4d';
const DEVICE = '11111111-2222-4333-8444-555555555555';
const PEER = 'aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee';

type Reply = { ok: boolean; error?: string; [field: string]: unknown };

let app: App | undefined;
let server: Server | undefined;
afterEach(async () => {
  await app?.stop();
  server?.close();
  server = undefined;
});

function send(request: object): Promise<Reply> {
  return app!.driver.executeAsyncScript(
    `const [request, done] = arguments;
    window.webkit.messageHandlers.tallybookSync.postMessage(request).then(done, (e) => done({ thrown: String(e) }));`,
    request,
  );
}

/** Starts recording the host's change calls in the page. */
async function recordChanges(): Promise<void> {
  await app!.driver.executeScript('window.syncChanges = []; window.tallybookSyncChanged = (e) => window.syncChanges.push(e ?? null);');
}

function changes(): Promise<unknown[]> {
  return app!.driver.executeScript('return window.syncChanges');
}

const base64 = (text: string) => Buffer.from(text).toString('base64');

describe('the sync folder', () => {
  it('writes, lists, reads and removes update files, and refuses anything else', async () => {
    app = await App.start();
    await app.ready();
    const folder = join(app.home, 'Sync', 'Tallybook');
    expect(await send({ op: 'defaultFolder' })).toEqual({ ok: true, path: folder });
    expect(await send({ op: 'list', budget: BUDGET })).toMatchObject({ ok: false, error: 'not-open' });

    expect(await send({ op: 'open', folder, device: DEVICE })).toEqual({ ok: true, budgets: [] });
    const name = '000000000001.update';
    expect(await send({ op: 'write', budget: BUDGET, device: DEVICE, name, data: base64('first\0update') })).toEqual({ ok: true });
    expect(readFileSync(join(folder, BUDGET, DEVICE, name), 'utf8')).toBe('first\0update');
    mkdirSync(join(folder, BUDGET, PEER));
    writeFileSync(join(folder, BUDGET, PEER, '000000000002.update'), 'peer');
    writeFileSync(join(folder, BUDGET, PEER, '.000000000003.update.tmp-0a1b2c3d4e5f'), 'half');

    expect(await send({ op: 'open', folder, device: DEVICE })).toEqual({ ok: true, budgets: [BUDGET] });
    const listed = (await send({ op: 'list', budget: BUDGET })).files as object[];
    expect(listed).toHaveLength(2);
    expect(listed).toEqual(
      expect.arrayContaining([
        { device: DEVICE, name, size: 12 },
        { device: PEER, name: '000000000002.update', size: 4 },
      ]),
    );
    expect(await send({ op: 'read', budget: BUDGET, device: PEER, name: '000000000002.update' })).toEqual({
      ok: true,
      data: base64('peer'),
    });

    const refusals: [object, string][] = [
      [{ op: 'read', budget: BUDGET, device: PEER, name: '../../../x.update' }, 'refused'],
      [{ op: 'read', budget: '..', device: PEER, name }, 'refused'],
      [{ op: 'write', budget: BUDGET, device: PEER, name, data: base64('x') }, 'refused'],
      [{ op: 'write', budget: BUDGET, device: DEVICE, name, data: 'not base64!' }, 'refused'],
      [{ op: 'remove', budget: BUDGET, device: PEER, name: '000000000002.update' }, 'refused'],
      [{ op: 'read', budget: BUDGET, device: PEER, name: '000000000009.update' }, 'missing'],
      [{ op: 'open', folder: 'relative/folder', device: DEVICE }, 'refused'],
      [{ op: 'erase' }, 'refused'],
    ];
    for (const [request, error] of refusals) {
      expect(await send(request), JSON.stringify(request)).toMatchObject({ ok: false, error });
    }

    expect(await send({ op: 'remove', budget: BUDGET, device: DEVICE, name })).toEqual({ ok: true });
    expect(readdirSync(join(folder, BUDGET, DEVICE))).toEqual([]);
    expect(await send({ op: 'close' })).toEqual({ ok: true });
    expect(await send({ op: 'list', budget: BUDGET })).toMatchObject({ ok: false, error: 'not-open' });
  });

  it('refuses a link out of the folder', async () => {
    const home = freshHome();
    const folder = join(home, 'Sync', 'Tallybook');
    mkdirSync(join(home, 'outside'));
    writeFileSync(join(home, 'outside', '000000000001.update'), 'secret');
    mkdirSync(join(folder, BUDGET), { recursive: true });
    symlinkSync(join(home, 'outside'), join(folder, BUDGET, PEER));
    app = await App.start(home);
    await app.ready();
    await send({ op: 'open', folder, device: DEVICE });
    expect(await send({ op: 'read', budget: BUDGET, device: PEER, name: '000000000001.update' })).toMatchObject({
      ok: false,
      error: 'refused',
    });
    expect(await send({ op: 'list', budget: BUDGET })).toEqual({ ok: true, files: [] });
  });

  it('tells the page about changes, also in folders that appear later, and about the folder going away', async () => {
    app = await App.start();
    await app.ready();
    const folder = join(app.home, 'Sync', 'Tallybook');
    await send({ op: 'open', folder, device: DEVICE });
    await recordChanges();

    // A peer's budget and device folders arrive, then its file, as Syncthing writes them.
    mkdirSync(join(folder, BUDGET));
    await expect.poll(changes).toEqual([null]);
    mkdirSync(join(folder, BUDGET, PEER));
    await expect.poll(changes).toEqual([null, null]);
    writeFileSync(join(folder, BUDGET, PEER, '000000000001.update'), 'peer');
    await expect.poll(changes).toEqual([null, null, null]);

    // Many changes at once come as one call.
    for (let i = 2; i < 30; i++) writeFileSync(join(folder, BUDGET, PEER, `00000000000${i}.update`), 'peer');
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect((await changes()).length).toBeLessThanOrEqual(5);

    rmSync(folder, { recursive: true });
    await expect.poll(async () => (await changes()).at(-1)).toEqual({ removed: true });
    expect(await send({ op: 'list', budget: BUDGET })).toMatchObject({ ok: false, error: 'not-open' });
  });
});

/** A stand-in for Syncthing's REST API, answering what 1.19 answers. */
function fakeSyncthing(apiKey: string, posted: object[]): Promise<number> {
  const answers: Record<string, unknown> = {
    '/rest/system/status': { myID: 'ME' },
    '/rest/config/folders': [
      { id: 'tallybook-0b6f1c9e', label: 'Tallybook', path: '/home/u/Sync/Tallybook', devices: [{ deviceID: 'ME' }, { deviceID: 'LAPTOP' }] },
    ],
    '/rest/config/devices': [
      { deviceID: 'ME', name: 'desktop' },
      { deviceID: 'LAPTOP', name: 'laptop' },
    ],
    '/rest/stats/device': { LAPTOP: { lastSeen: '2026-12-15T10:00:00Z' } },
    '/rest/system/connections': { connections: { LAPTOP: { connected: true } } },
  };
  server = createServer((request: IncomingMessage, response) => {
    if (request.headers['x-api-key'] !== apiKey) return response.writeHead(403).end('Forbidden');
    if (request.method === 'POST') {
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => {
        posted.push(JSON.parse(body));
        response.writeHead(200).end();
      });
      return;
    }
    response.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(answers[request.url!]));
  });
  return new Promise((resolve) => server!.listen(0, '127.0.0.1', () => resolve((server!.address() as AddressInfo).port)));
}

describe('Syncthing', () => {
  it('says when Syncthing is not there', async () => {
    app = await App.start();
    await app.ready();
    expect(await send({ op: 'syncthing' })).toMatchObject({ ok: true, running: false });
    expect(await send({ op: 'syncthingOpen' })).toMatchObject({ ok: false, error: 'unavailable' });
  });

  it('reads its state and shares the folder with every device it knows', async () => {
    const posted: object[] = [];
    const port = await fakeSyncthing('k3y', posted);
    const home = freshHome();
    mkdirSync(join(home, '.config', 'syncthing'), { recursive: true });
    writeFileSync(
      join(home, '.config', 'syncthing', 'config.xml'),
      `<configuration version="35">\n    <gui enabled="true" tls="false" debugging="false">\n        <address>127.0.0.1:${port}</address>\n        <apikey>k3y</apikey>\n    </gui>\n</configuration>\n`,
    );
    app = await App.start(home);
    await app.ready();
    expect(await send({ op: 'syncthing' })).toEqual({
      ok: true,
      running: true,
      installed: true,
      myId: 'ME',
      guiUrl: `http://127.0.0.1:${port}`,
      folders: [
        {
          id: 'tallybook-0b6f1c9e',
          label: 'Tallybook',
          path: '/home/u/Sync/Tallybook',
          devices: [{ id: 'LAPTOP', name: 'laptop', connected: true, lastSeen: '2026-12-15T10:00:00Z' }],
        },
      ],
    });
    const folder = join(home, 'Sync', 'Tallybook');
    expect(await send({ op: 'syncthingShare', folder, label: 'Tallybook', budget: BUDGET })).toEqual({
      ok: true,
      id: 'tallybook-0b6f1c9e',
    });
    expect(posted).toEqual([
      { id: 'tallybook-0b6f1c9e', label: 'Tallybook', path: folder, type: 'sendreceive', devices: [{ deviceID: 'ME' }, { deviceID: 'LAPTOP' }] },
    ]);

    server!.close();
    server = undefined;
    expect(await send({ op: 'syncthing' })).toMatchObject({ ok: true, running: false, installed: true });
  });
});
