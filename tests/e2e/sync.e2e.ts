// Two devices synced through two real Syncthing daemons, in a network
// namespace with loopback only (tests/e2e/run.sh provides it).
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { afterEach, describe, expect, it } from 'vitest';
import type { WebDriver } from 'selenium-webdriver';
import { answerChooser } from './chooser';
import { enter, type Entry } from './entry-form';
import { byText, openTab, scrollToMiddle, storedTransactions, todayIso } from './pages';
import { Device, restore, stopAll, storedCount, tenThousand, twoDevices } from './sync/devices';

let devices: Device[] = [];
afterEach(async () => {
  await stopAll(devices);
  devices = [];
});

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function until(what: string, test: () => boolean | Promise<boolean>, ms: number): Promise<void> {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) if (await test()) return;
  throw new Error(`${what}: not within ${ms} ms`);
}

const entry = (description: string, amount: string): Entry => ({
  basket: 'Envie', subCategory: 'Sortie', description, amount, date: todayIso(),
});

/** The stored transactions, ordered by id, so that two devices' copies compare. */
async function ledger(driver: WebDriver) {
  return (await storedTransactions(driver)).sort((a, b) => a.id.localeCompare(b.id));
}

const descriptions = async (device: Device) => (await ledger(device.driver)).map((t) => t.description).sort();

/** Both stores hold the same transactions (fields in any order), within 15 s. */
async function converged(a: Device, b: Device): Promise<void> {
  let both: Awaited<ReturnType<typeof ledger>>[] = [];
  const same = async () => {
    both = [await ledger(a.driver), await ledger(b.driver)];
    return isDeepStrictEqual(both[0], both[1]);
  };
  await until('both stores alike', same, 15_000).catch(() => undefined);
  expect(both[1]).toEqual(both[0]);
}

/** Both apps open with sync on, the second one joined to the first one's budget. */
async function syncedPair(): Promise<[Device, Device]> {
  const [a, b] = (devices = await twoDevices());
  await Promise.all([a.open(), b.open()]);
  await joinBudget(a, b);
  return [a, b];
}

/** Sync on in `a`, then in `b` once Syncthing has brought a's first update, as a user would. */
async function joinBudget(a: Device, b: Device, ms = 15_000): Promise<void> {
  await a.turnOnSync();
  await until('the first device writes its first update', () => a.files().length > 0, ms);
  a.writer = a.files()[0]!.split('/')[1]!;
  await until('the first update reaches the second folder', () => b.filesOf(a.writer).length > 0, ms);
  await b.turnOnSync();
  await until('the second device writes its first update', () => b.files().some((f) => !f.includes(a.writer)), ms);
  b.writer = b.files().find((f) => !f.includes(a.writer))!.split('/')[1]!;
}

// The page and the host each build half of sync; until both are in, there is nothing to drive.
const syncBuilt = sourceHas('web', 'Activer la synchronisation') && sourceHas('src/shell', 'tallybookSync');

describe('Syncthing pair', () => {
  it('carries a file written in one folder to the other within seconds', async () => {
    devices = await twoDevices();
    const [a, b] = devices;
    for (const [from, to] of [[a, b], [b, a]] as const) {
      const name = `probe-${from.name}.txt`;
      const start = Date.now();
      writeFileSync(join(from.folder, name), 'probe');
      await until(`${name} crosses`, () => existsSync(join(to.folder, name)), 10_000);
      console.log(`Syncthing: ${from.name} → ${to.name} in ${Date.now() - start} ms`);
      expect(readFileSync(join(to.folder, name), 'utf8')).toBe('probe');
    }
  });
});

describe.skipIf(!sourceHas('src/shell', 'tallybookSync'))('the host and a real Syncthing', () => {
  it('reads the daemon\'s own state and adds a folder to it, shared with the peer', async () => {
    devices = await twoDevices();
    const [a, b] = devices;
    await a.open();
    const send = (request: object) =>
      a.driver.executeAsyncScript<Record<string, unknown>>(
        'const [request, done] = arguments; window.webkit.messageHandlers.tallybookSync.postMessage(request).then(done);',
        request,
      );
    expect(await send({ op: 'syncthing' })).toMatchObject({
      ok: true,
      running: true,
      myId: a.syncthing.id,
      folders: [{ id: 'tallybook', path: a.folder, devices: expect.arrayContaining([expect.objectContaining({ id: b.syncthing.id, connected: true })]) }],
    });
    // Syncthing gets only a folder the user picked in the host's chooser.
    const folder = join(a.home, 'Sync/Autre');
    mkdirSync(folder);
    const chosen = send({ op: 'chooseFolder', current: folder });
    await answerChooser('alt+c'); // "_Choisir"
    expect(await chosen).toEqual({ ok: true, path: folder });
    const shared = await send({ op: 'syncthingShare', folder, label: 'Autre', budget: '0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4d' });
    expect(shared).toMatchObject({ ok: true });
    // Syncthing itself now offers it to the peer.
    const folders = (await a.syncthing.get('/rest/config/folders')) as { id: string; path: string; devices: { deviceID: string }[] }[];
    const added = folders.find((f) => f.id === shared.id);
    expect(added?.path).toBe(folder);
    expect(added?.devices.map((d) => d.deviceID).sort()).toEqual([a.syncthing.id, b.syncthing.id].sort());
  });
});

describe.skipIf(!syncBuilt)('sync between two devices', () => {
  it('shows entries made on one device on the other, both ways', async () => {
    const [a, b] = await syncedPair();
    // Each panel reads its own daemon through Syncthing's REST API: its ID, and the peer sharing the folder.
    for (const device of [a, b]) {
      await device.driver.wait(async () => (await device.notices('ID de cet appareil')).some((t) => t.includes(device.syncthing.id)), 10_000);
      const peer = device.syncthing.peer.name;
      await device.driver.wait(async () => (await device.notices(peer)).some((t) => t.includes('connecté')), 10_000);
    }
    // The panel as the user sees it with a real Syncthing beside it.
    await scrollToMiddle(a.driver, await byText(a.driver, 'h4', 'Syncthing'));
    mkdirSync('build/e2e-screenshots', { recursive: true });
    writeFileSync('build/e2e-screenshots/sync-reglages.png', Buffer.from(await a.driver.takeScreenshot(), 'base64'));
    await enter(a.driver, entry('Cinéma Pathé', '12,50'));
    await expect.poll(() => descriptions(b), { timeout: 10_000 }).toEqual(['Cinéma Pathé']);
    await enter(b.driver, entry('Boulangerie', '3,20'));
    await expect.poll(() => descriptions(a), { timeout: 10_000 }).toEqual(['Boulangerie', 'Cinéma Pathé']);
    await converged(a, b);
    // Seen where a user looks, not only in the store.
    await openTab(b.driver, 'Historique');
    await b.driver.wait(async () => (await b.notices('Cinéma Pathé')).length > 0, 5000);
  });

  it('keeps both offline edits of different fields of one transaction', async () => {
    const [a, b] = await syncedPair();
    await enter(a.driver, entry('Restaurant', '40'));
    await expect.poll(() => descriptions(b), { timeout: 10_000 }).toEqual(['Restaurant']);

    await a.syncthing.pauseFolder(true);
    await a.edit('Restaurant', { Description: 'Restaurant Le Zinc' });
    await b.edit('Restaurant', { Montant: '55' });
    await expect.poll(async () => (await ledger(a.driver))[0]?.description).toBe('Restaurant Le Zinc');
    await expect.poll(async () => (await ledger(b.driver))[0]?.montant).toBe(-55);
    await a.syncthing.pauseFolder(false);

    await converged(a, b);
    const [merged] = await ledger(a.driver);
    expect([merged?.description, merged?.montant]).toEqual(['Restaurant Le Zinc', -55]);
  });

  it('brings a delete on one device and an edit on the other to the same state on both', async () => {
    const [a, b] = await syncedPair();
    await enter(a.driver, entry('Taxi', '18'));
    await enter(a.driver, entry('Librairie', '9'));
    await expect.poll(() => descriptions(b), { timeout: 10_000 }).toEqual(['Librairie', 'Taxi']);

    await a.syncthing.pauseFolder(true);
    await a.delete('Taxi');
    await b.edit('Taxi', { Description: 'Taxi G7' });
    await expect.poll(() => descriptions(a)).toEqual(['Librairie']);
    await expect.poll(() => descriptions(b)).toEqual(['Librairie', 'Taxi G7']);
    await a.syncthing.pauseFolder(false);

    await converged(a, b);
    expect(await descriptions(a)).toContain('Librairie');
  });

  it('skips a corrupt file in a peer folder with a notice, and goes on applying the others', async () => {
    const [a, b] = await syncedPair();
    const [budget] = a.budgets();
    // A third device's folder, as Syncthing would bring it, holding a file that is no update.
    const stranger = '00000000-0000-4000-8000-000000000bad';
    mkdirSync(join(a.folder, budget!, stranger));
    writeFileSync(join(a.folder, budget!, stranger, '000000000001.update'), 'not an update at all');
    await until('the corrupt file reaches the second folder', () => b.filesOf(stranger).length === 1, 15_000);

    await b.driver.wait(async () => (await b.notices(`Fichier ignoré : ${stranger}/000000000001.update`)).length > 0, 10_000);
    await enter(a.driver, entry('Après le fichier abîmé', '5'));
    await expect.poll(() => descriptions(b), { timeout: 10_000 }).toEqual(['Après le fichier abîmé']);
  });

  it('loses nothing when one app is killed during sync', async () => {
    const [a, b] = await syncedPair();
    await enter(b.driver, entry('Saisi sur B', '7'));
    // Saved locally before the kill, not only in B's update file.
    await expect.poll(() => descriptions(b)).toEqual(['Saisi sur B']);
    const known = new Set(b.filesOf(a.writer));
    await enter(a.driver, entry('Saisi sur A 1', '1'));
    await enter(a.driver, entry('Saisi sur A 2', '2'));
    // Killed as A's updates arrive.
    await until('an update of A reaches B', () => b.filesOf(a.writer).some((f) => !known.has(f)), 15_000);
    await b.killAndRestart();

    await expect.poll(() => descriptions(b), { timeout: 15_000 }).toEqual(['Saisi sur A 1', 'Saisi sur A 2', 'Saisi sur B']);
    await converged(a, b);
  });

  it('merges 10,000 + 10,000 transactions on first sync', { timeout: 240_000 }, async () => {
    const [a, b] = (devices = await twoDevices());
    await Promise.all([a.open(), b.open()]);
    for (const device of [a, b]) await restore(device.driver, tenThousand(device.home));

    await a.turnOnSync();
    await until('A writes its first update', () => a.files().length > 0, 60_000);
    a.writer = a.files()[0]!.split('/')[1]!;
    await until('A\'s first update reaches B', () => b.filesOf(a.writer).length > 0, 60_000);
    const joined = Date.now();
    await b.turnOnSync();
    await until('the second device merges', async () => (await storedCount(b.driver)) === 20_000, 60_000);
    const bMerged = Date.now();
    // A merges once B's first update has crossed.
    await until('B\'s first update reaches A', () => a.files().some((f) => !f.includes(a.writer)), 60_000);
    const arrived = Date.now();
    await until('the first device merges', async () => (await storedCount(a.driver)) === 20_000, 60_000);
    console.log(
      `10,000 + 10,000 first sync: B joined and merged A's in ${bMerged - joined} ms; ` +
        `A merged B's ${Date.now() - arrived} ms after its files arrived`,
    );
    await converged(a, b);
  });
});

function sourceHas(folder: string, text: string): boolean {
  return readdirSync(folder, { recursive: true, withFileTypes: true }).some(
    (f) => f.isFile() && /\.(ts|svelte|cpp|hpp)$/.test(f.name) && readFileSync(join(f.parentPath, f.name), 'utf8').includes(text),
  );
}
