import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { App, freshHome } from './app';
import { answerChooser } from './chooser';

// The host's side of sync, driven as the page drives it: messages to
// `tallybookSync`, the files on the origin's sync route, and the calls of
// `window.tallybookSyncChanged`.

const BUDGET = '0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4d';
const DEVICE = '11111111-2222-4333-8444-555555555555';
const PEER = 'aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee';

type Reply = { ok: boolean; error?: string; [field: string]: unknown };

let app: App | undefined;
let other: App | undefined;
let server: Server | undefined;
afterEach(async () => {
  await app?.stop();
  await other?.stop();
  other = undefined;
  server?.close();
  server = undefined;
});

function send(request: object, to = app!): Promise<Reply> {
  return to.driver.executeAsyncScript(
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

type FileReply = { status: number; text?: string; error?: string };

/** A request for one file on the origin's sync route, as the sync worker makes it. */
function file(method: string, path: string, body?: string, to = app!): Promise<FileReply> {
  return to.driver.executeAsyncScript(
    `const [method, path, body, done] = arguments;
    fetch('/sync/' + path, { method, body: body === null ? undefined : new TextEncoder().encode(body) })
      .then(async (response) => {
        const text = await response.text();
        done(response.ok ? { status: response.status, text } : { status: response.status, ...JSON.parse(text) });
      }, (e) => done({ status: 0, error: String(e) }));`,
    method,
    path,
    body ?? null,
  );
}

describe('the sync folder', () => {
  it('writes, lists, reads and removes update files, and refuses anything else', async () => {
    app = await App.start();
    await app.ready();
    const folder = join(app.home, 'Sync', 'Tallybook');
    expect(await send({ op: 'defaultFolder' })).toEqual({ ok: true, path: folder });
    const name = '000000000001.update';
    const own = `${BUDGET}/${DEVICE}/${name}`;
    expect(await send({ op: 'list', budget: BUDGET })).toMatchObject({ ok: false, error: 'not-open' });
    expect(await file('GET', own)).toMatchObject({ status: 409, error: 'not-open' });

    expect(await send({ op: 'open', folder, device: DEVICE })).toEqual({ ok: true, budgets: [] });
    expect(await file('PUT', own, 'first\0update')).toEqual({ status: 204, text: '' });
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
    expect(await file('GET', `${BUDGET}/${PEER}/000000000002.update`)).toEqual({ status: 200, text: 'peer' });

    const refusals: [string, string, string][] = [
      ['GET', `${BUDGET}/${PEER}/..%2F..%2F..%2Fx.update`, 'refused'],
      ['GET', `..%2F/${PEER}/${name}`, 'refused'],
      ['PUT', `${BUDGET}/${PEER}/${name}`, 'refused'],
      ['POST', own, 'refused'],
      ['DELETE', `${BUDGET}/${PEER}/000000000002.update`, 'refused'],
      ['GET', `${BUDGET}/${PEER}/000000000009.update`, 'missing'],
    ];
    for (const [method, path, error] of refusals) {
      const body = method === 'PUT' || method === 'POST' ? 'x' : undefined;
      expect(await file(method, path, body), `${method} ${path}`).toMatchObject({ error });
    }
    // Only the folder the host names or one the user chose: never a path the page names, nor its parents made.
    for (const other of ['relative/folder', join(app.home, '.ssh'), join(app.home, 'a', 'b', 'c'), `${folder}/`, `${folder}/../x`]) {
      expect(await send({ op: 'open', folder: other, device: DEVICE }), other).toMatchObject({ ok: false, error: 'refused' });
    }
    expect(existsSync(join(app.home, 'a'))).toBe(false);
    // File contents no longer travel as script messages.
    for (const op of ['read', 'write', 'erase']) expect(await send({ op })).toMatchObject({ ok: false, error: 'refused' });
    expect(readFileSync(join(folder, BUDGET, PEER, '000000000002.update'), 'utf8')).toBe('peer');

    expect(await file('DELETE', own)).toEqual({ status: 204, text: '' });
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
    expect(await file('GET', `${BUDGET}/${PEER}/000000000001.update`)).toMatchObject({ status: 403, error: 'refused' });
    expect(await send({ op: 'list', budget: BUDGET })).toEqual({ ok: true, files: [] });
  });

  it('serves the files to the page’s origin only', async () => {
    app = await App.start();
    await app.ready();
    const folder = join(app.home, 'Sync', 'Tallybook');
    await send({ op: 'open', folder, device: DEVICE });
    const own = `${BUDGET}/${DEVICE}/000000000001.update`;
    await file('PUT', own, 'mine');
    // Another document in the same view (WebDriver's about:blank) reaches the route by URL; WebKit names its origin.
    await app.driver.get('about:blank');
    const tries = await app.driver.executeAsyncScript<string[]>(
      `const [url, done] = arguments;
      const attempts = [
        fetch(url, { method: 'PUT', body: 'theirs' }),
        fetch(url, { method: 'POST', body: 'theirs', mode: 'no-cors' }),
        fetch(url, { method: 'DELETE' }),
      ];
      Promise.all(attempts.map((attempt) => attempt.then((r) => r.type + ' ' + r.status, (e) => String(e)))).then(done);`,
      `tallybook://localhost/sync/${own}`,
    );
    expect(tries).toEqual(['TypeError: Load failed', 'opaque 0', 'TypeError: Load failed']);
    expect(readFileSync(join(folder, own), 'utf8')).toBe('mine');
  });

  it('tells the page about changes, also in folders that appear later, and about the folder going away', async () => {
    app = await App.start();
    await app.ready();
    const folder = join(app.home, 'Sync', 'Tallybook');
    await send({ op: 'open', folder, device: DEVICE });
    await recordChanges();

    // A peer's budget and device folders arrive, then its file, as Syncthing
    // writes them; then the device folder is removed and made again. Each
    // step reaches the page.
    const peer = join(folder, BUDGET, PEER);
    const steps = [
      () => mkdirSync(join(folder, BUDGET)),
      () => mkdirSync(peer),
      () => writeFileSync(join(peer, '000000000001.update'), 'peer'),
      () => rmSync(peer, { recursive: true }),
      () => mkdirSync(peer),
      () => writeFileSync(join(peer, '000000000001.update'), 'peer'),
    ];
    for (const step of steps) {
      const before = (await changes()).length;
      step();
      // Promptly: GLib would find a remade folder again by itself, seconds later.
      await expect.poll(async () => (await changes()).length, { timeout: 2000 }).toBeGreaterThan(before);
    }
    expect(await changes()).not.toContainEqual({ removed: true });

    // Many changes at once come as few calls: 28 files, then the folder's
    // removal, counted once the host told it, after which it watches nothing.
    const before = (await changes()).length;
    for (let i = 2; i < 30; i++) writeFileSync(join(peer, `${String(i).padStart(12, '0')}.update`), 'peer');
    // The folder goes once the host is at the files: it would otherwise find it gone at the first.
    await expect.poll(async () => (await changes()).length).toBeGreaterThan(before);
    rmSync(folder, { recursive: true });
    await expect.poll(async () => (await changes()).slice(before)).toContainEqual({ removed: true });
    const calls = (await changes()).slice(before);
    expect(calls.length).toBeLessThanOrEqual(5);
    expect(calls.at(-1)).toEqual({ removed: true });
    expect(await send({ op: 'list', budget: BUDGET })).toMatchObject({ ok: false, error: 'not-open' });
  });
});

it('runs side by side with a second instance on another home, each on its own folder', async () => {
  [app, other] = await Promise.all([App.start(), App.start()]);
  await Promise.all([app.ready(), other.ready()]);
  for (const instance of [app, other]) {
    const folder = join(instance.home, 'Sync', 'Tallybook');
    expect(await send({ op: 'open', folder, device: DEVICE }, instance)).toEqual({ ok: true, budgets: [] });
  }
  await file('PUT', `${BUDGET}/${DEVICE}/000000000001.update`, 'a', app);
  expect(await send({ op: 'list', budget: BUDGET }, app)).toMatchObject({ files: [expect.anything()] });
  expect(await send({ op: 'list', budget: BUDGET }, other)).toEqual({ ok: true, files: [] });
});

it('asks for the folder with the system chooser, and opens the chosen one from then on', async () => {
  app = await App.start();
  await app.ready();
  const current = join(app.home, 'Downloads');
  const cancelled = send({ op: 'chooseFolder', current });
  await answerChooser('Escape');
  expect(await cancelled).toMatchObject({ ok: false, error: 'cancelled' });
  expect(await send({ op: 'open', folder: current, device: DEVICE })).toMatchObject({ ok: false, error: 'refused' });
  const chosen = send({ op: 'chooseFolder', current });
  await answerChooser('alt+c'); // "_Choisir"
  expect(await chosen).toEqual({ ok: true, path: current });
  expect(await send({ op: 'open', folder: current, device: DEVICE })).toEqual({ ok: true, budgets: [] });
  // The host keeps the choice itself: after a restart the page reopens the same folder.
  const home = app.home;
  await app.stop();
  app = await App.start(home);
  await app.ready();
  expect(await send({ op: 'open', folder: current, device: DEVICE })).toEqual({ ok: true, budgets: [] });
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
    // A folder the user did not choose is never handed to Syncthing.
    const secret = join(home, '.ssh');
    mkdirSync(secret);
    expect(await send({ op: 'syncthingShare', folder: secret, label: 'Tallybook', budget: BUDGET })).toMatchObject({ ok: false, error: 'refused' });
    expect(posted).toEqual([]);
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
