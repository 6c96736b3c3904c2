// Sync between two real windows through two real Syncthing daemons on
// loopback: first sync of 10,000 + 10,000 transactions (files arrived to both
// stores updated and shown in Historique, with the CPU time the apps spent), one entry on one device shown on the other after Syncthing
// delivered its file (median of 5), start-up with sync on against off on
// 10,000 transactions (median of 5 each), and a new device joining a budget of
// 100,000 transactions (its click to the list showing them all, and the
// page thread's gaps and what it ran in them). Throughout the first sync and
// the join, a key is pressed again and again in the windows: how long it
// waited for the page is what a user typing meanwhile would feel. Run after scripts/build.sh,
// as root or where user namespaces are allowed:
//   tests/e2e/netns.sh dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" npx tsx bench/host/sync.bench.ts
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { App, freshHome } from '../../tests/e2e/app';
import { enter } from '../../tests/e2e/entry-form';
import { click, labelled, openTab, todayIso } from '../../tests/e2e/pages';
import {
  type Device, restore, stopAll, tenThousand, turnOnSync, twoDevices,
} from '../../tests/e2e/sync/devices';
import { KeyWaits } from './key-waits';
import { mainThreadMs } from './web-process';

const RUNS = 5;
// After a merge shows, its document's save.
const SAVE_SETTLED_MS = 3000;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const figures = (values: number[]) => `median ${median(values).toFixed(0)} ms  [${values.map((v) => v.toFixed(0)).join(', ')}]`;
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function until(test: () => boolean | Promise<boolean>, ms: number, step = 20): Promise<number> {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(step)) if (await test()) return Date.now();
  throw new Error(`not within ${ms} ms`);
}

async function firstSync(a: Device, b: Device): Promise<void> {
  for (const device of [a, b]) await restore(device.driver, tenThousand(device.home));
  await a.turnOnSync();
  await until(() => a.files().length > 0, 60_000);
  a.writer = a.files()[0]!.split('/')[1]!;
  await until(() => b.filesOf(a.writer).length > 0, 60_000);
  // Each device's Historique notes when its count reads 20,000: the store updated and shown.
  await openTab(a.driver, 'Historique');
  await a.driver.executeScript(watchCount(20_000));
  await fillFolder(b);
  await b.driver.executeScript(watchCount(20_000));
  const theirs = () => a.files().find((f) => !f.includes(a.writer));
  const threads = [new PageThread(a.home), new PageThread(b.home)] as const;
  const cpuAtClick = [cpuMs(a.home), cpuMs(b.home)];
  const keys = [await KeyWaits.start(a.driver), await KeyWaits.start(b.driver)] as const;
  // B has A's files: it merges them as it joins.
  const joined = Date.now();
  await click(b.driver, 'button', 'Activer la synchronisation');
  await openTab(b.driver, 'Historique');
  const arrived = await until(() => theirs() !== undefined, 60_000, 5);
  const cpuAtArrival = cpuMs(a.home);
  b.writer = theirs()!.split('/')[1]!;
  const [bDone, bCpu] = await shownAt(b);
  const [aDone, aCpu] = await shownAt(a);
  console.log('first sync, 10,000 + 10,000 transactions (CPU: the app\'s processes, all threads)');
  console.log(`  B: its click (A's files already there) to its list at 20,000  ${(bDone - joined).toFixed(0)} ms, CPU ${bCpu - cpuAtClick[1]!} ms`);
  console.log(`  A: B's first file arrived to its list at 20,000             ${(aDone - arrived).toFixed(0)} ms, CPU ${aCpu - cpuAtArrival} ms`);
  console.log(`  files arriving at A to both lists updated                   ${(Math.max(aDone, bDone) - arrived).toFixed(0)} ms`);
  // The saves of the merged documents come after the lists show.
  await sleep(SAVE_SETTLED_MS);
  console.log(`  page's thread, from B's click until ${SAVE_SETTLED_MS / 1000} s after both lists showed the merge:`);
  const waits = [await keys[0].stop(), await keys[1].stop()] as const;
  console.log(`    A: ${await gaps(a, threads[0])}`);
  console.log(`       ${keyWaits(waits[0], threads[0])}`);
  console.log(`    B: ${await gaps(b, threads[1])}`);
  console.log(`       ${keyWaits(waits[1], threads[1])}`);
}

// The page ticks every 10 ms until told to stop; it notes when its Historique
// first counts `count` operations, and every gap of over 20 ms between ticks.
const watchCount = (count: number) => `window.benchCount = { shown: null, gaps: [], stop: false };
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    if (now - last > 20) window.benchCount.gaps.push([performance.timeOrigin + last, now - last]);
    last = now;
    if (window.benchCount.shown === null) {
      const summary = document.evaluate("//*[contains(text(), 'opérations ·')]", document, null, 9, null).singleNodeValue;
      if (summary && summary.textContent.replace(/\\D/g, '').startsWith('${count}')) window.benchCount.shown = performance.timeOrigin + now;
    }
    if (!window.benchCount.stop) setTimeout(tick, 10);
  };
  tick();`;

/** The CPU time the app's page's thread ran and waited for a CPU, sampled every few ms from /proc. */
class PageThread {
  readonly #samples: [at: number, ran: number, waited: number][] = [];
  readonly #timer: ReturnType<typeof setInterval>;

  constructor(home: string) {
    const pid = webProcessOn(home);
    this.#timer = setInterval(() => this.#samples.push([Date.now(), ...mainThreadMs(pid)]), 3);
  }

  /** [ran, waited] in ms from the last sample before `from` to the first after `to`. */
  between(from: number, to: number): [number, number] {
    let before = this.#samples[0]!;
    for (const sample of this.#samples) if (sample[0] <= from) before = sample;
    const after = this.#samples.find(([at]) => at >= to) ?? this.#samples.at(-1)!;
    return [after[1] - before[1], after[2] - before[2]];
  }

  stop(): void {
    clearInterval(this.#timer);
  }
}

/**
 * Stops the page's ticks; the longest gap between them, and the most the
 * page's thread ran within one gap. On one machine running both devices, a
 * gap is also the time the thread waited for a CPU while the other device
 * worked, which separate devices would not share: the thread's own run is
 * what the page's work held it.
 */
async function gaps(device: Device, thread: PageThread): Promise<string> {
  await device.driver.executeScript('window.benchCount.stop = true');
  thread.stop();
  const found = await device.driver.executeScript<[number, number][]>('return window.benchCount.gaps');
  const [longest, busiest] = worst(found, thread);
  return `longest gap ${longest[0].toFixed(0)} ms (ran ${longest[1].toFixed(0)}, waited for a CPU ${longest[2].toFixed(0)}); ` +
    `most run within one gap ${busiest[1].toFixed(0)} ms (of a ${busiest[0].toFixed(0)} ms gap)`;
}

type Span = readonly [length: number, ran: number, waited: number];

/** Of spans [start, length]: the longest, and the one in which the page's thread ran most, with what it ran and waited for a CPU in each. */
function worst(spans: [number, number][], thread: PageThread): [longest: Span, busiest: Span] {
  const timed = spans.map(([at, length]) => [length, ...thread.between(at, at + length)] as const);
  const longest = timed.reduce((a, b) => (b[0] > a[0] ? b : a), [0, 0, 0] as const);
  const busiest = timed.reduce((a, b) => (b[1] > a[1] ? b : a), [0, 0, 0] as const);
  return [longest, busiest];
}

/** The keys' longest wait and what the page's thread ran in it, the most it ran within one wait, and the median wait. */
function keyWaits(waits: [number, number][], thread: PageThread): string {
  const [longest, busiest] = worst(waits, thread);
  return `a key pressed waited at most ${longest[0].toFixed(0)} ms (its page's thread ran ${longest[1].toFixed(0)}, waited for a CPU ${longest[2].toFixed(0)}); ` +
    `most run within one wait ${busiest[1].toFixed(0)} ms (of a ${busiest[0].toFixed(0)} ms wait); ` +
    `median wait ${median(waits.map(([, waited]) => waited)).toFixed(0)} ms of ${waits.length} presses`;
}

/** The web process of the app running on `home`. */
function webProcessOn(home: string): number {
  const found = appProcessesOn(home).find(([, stat]) => stat.includes('(WebKitWebProces'));
  if (!found) throw new Error(`no web process on ${home}`);
  return found[0];
}

/** When the device's watched count showed, and its CPU time by then. */
async function shownAt(device: Device): Promise<[number, number]> {
  await until(async () => (await device.driver.executeScript('return window.benchCount.shown')) !== null, 300_000, 100);
  const cpu = cpuMs(device.home);
  return [await device.driver.executeScript<number>('return window.benchCount.shown'), cpu];
}

/** CPU time, in ms, of the app's processes (host, web and network processes) running on `home`. */
function cpuMs(home: string): number {
  let ticks = 0;
  for (const [, stat] of appProcessesOn(home)) {
    const fields = stat.slice(stat.lastIndexOf(') ') + 2).split(' ');
    ticks += Number(fields[11]) + Number(fields[12]);
  }
  return ticks * 10;
}

/** The app's processes running on `home`, with their /proc stat lines. */
function appProcessesOn(home: string): [number, string][] {
  const found: [number, string][] = [];
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      if (!/\((WebKit|tallybook)/.test(stat)) continue;
      if (readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(`HOME=${home}`)) found.push([Number(pid), stat]);
    } catch {
      // A process that ended meanwhile.
    }
  }
  return found;
}

/** Réglages → Synchronisation with the device's folder typed in, "Activer" not clicked yet. */
async function fillFolder(device: Device): Promise<void> {
  await openTab(device.driver, 'Réglages');
  const field = (await device.driver.wait(() => labelled(device.driver, 'Dossier de synchronisation').catch(() => null), 10_000))!;
  await field.clear();
  await field.sendKeys(device.folder);
}

/** A budget of 100,000 on A; B, a new device with nothing of its own, joins it and opens Historique. */
async function join100k(): Promise<void> {
  const devices = await twoDevices();
  const [a, b] = devices;
  try {
    await Promise.all([a.open(), b.open()]);
    const backup = join(a.home, 'hundred-thousand.json');
    execFileSync('npx', ['tsx', 'bench/host/make-document.ts', '100000', backup]);
    await restore(a.driver, backup);
    await a.turnOnSync();
    await until(() => a.files().length > 0, 300_000, 200);
    a.writer = a.files()[0]!.split('/')[1]!;
    await until(() => b.filesOf(a.writer).length > 0, 300_000, 200);
    await fillFolder(b);
    await b.driver.executeScript(watchCount(100_000));
    const thread = new PageThread(b.home);
    const keys = await KeyWaits.start(b.driver);
    const cpu = cpuMs(b.home);
    const start = Date.now();
    await click(b.driver, 'button', 'Activer la synchronisation');
    await openTab(b.driver, 'Historique');
    const [shown, cpuShown] = await shownAt(b);
    console.log('a new device joining a budget of 100,000 transactions');
    console.log(`  its click to its list showing 100,000   ${(shown - start).toFixed(0)} ms, CPU ${cpuShown - cpu} ms`);
    await sleep(SAVE_SETTLED_MS);
    const waits = await keys.stop();
    console.log(`  its page's thread until ${SAVE_SETTLED_MS / 1000} s after: ${await gaps(b, thread)}`);
    console.log(`  meanwhile, ${keyWaits(waits, thread)}`);
  } finally {
    await stopAll(devices);
  }
}

/** One entry on A; on B, the time from its file landing to the Historique list showing it. */
async function oneEntry(a: Device, b: Device, run: number): Promise<number> {
  const description = `Mesure ${run}`;
  await openTab(b.driver, 'Historique');
  // The page notes when the list first shows the entry, frame by frame.
  // Searched for, so that the entry shows among 20,000 whatever its place in the list.
  await b.driver.executeScript(`window.benchShown = undefined;
    const search = document.querySelector('input[aria-label="Rechercher"]');
    search.value = ${JSON.stringify(description)};
    search.dispatchEvent(new Event('input', { bubbles: true }));
    const look = () => {
      const list = document.querySelector('ul[aria-label="Opérations"]');
      if (list && list.textContent.includes(${JSON.stringify(description)})) window.benchShown = performance.timeOrigin + performance.now();
      else requestAnimationFrame(look);
    };
    look();`);
  const known = new Set(b.filesOf(a.writer));
  // Watched while the entry is made: the file may land before the form confirms.
  const landing = until(() => b.filesOf(a.writer).some((f) => !known.has(f)), 30_000, 2);
  await enter(a.driver, { basket: 'Envie', subCategory: 'Sortie', description, amount: '1', date: todayIso() });
  const landed = await landing;
  await until(async () => (await b.driver.executeScript<number | null>('return window.benchShown ?? null')) !== null, 30_000);
  return (await b.driver.executeScript<number>('return window.benchShown')) - landed;
}

/** Launch to the frame shown (the store loaded), for an app on `home`. */
async function startUp(home: string): Promise<number> {
  const start = Date.now();
  const app = await App.start(home, { ownBus: true });
  await app.ready();
  const took = Date.now() - start;
  await app.stop();
  return took;
}

async function main(): Promise<void> {
  console.log(`load average before: ${execFileSync('cut', ['-d ', '-f1-3', '/proc/loadavg'], { encoding: 'utf8' }).trim()}`);
  const devices = await twoDevices();
  const [a, b] = devices;
  try {
    await Promise.all([a.open(), b.open()]);
    await firstSync(a, b);
    const shown: number[] = [];
    for (let run = 1; run <= RUNS; run++) shown.push(await oneEntry(a, b, run));
    console.log(`one entry on A, its file landed in B's folder to B's list showing it: ${figures(shown)}`);
  } finally {
    await stopAll(devices);
  }

  // One document of 10,000 in two homes, sync turned on in one of them.
  const [off, on] = [freshHome(), freshHome()];
  const backup = tenThousand(off);
  for (const home of [off, on]) {
    const app = await App.start(home, { ownBus: true });
    await app.ready();
    await restore(app.driver, backup);
    if (home === on) await turnOnSync(app.driver, join(on, 'Sync/Tallybook'));
    await app.stop();
  }
  const [onTimes, offTimes] = [[] as number[], [] as number[]];
  for (let run = 0; run < RUNS; run++) {
    offTimes.push(await startUp(off));
    onTimes.push(await startUp(on));
  }
  console.log('start-up to the frame shown, 10,000 transactions');
  console.log(`  sync off ${figures(offTimes)}`);
  console.log(`  sync on  ${figures(onTimes)}  ratio ${(median(onTimes) / median(offTimes)).toFixed(2)}`);

  await join100k();
  console.log(`load average after: ${execFileSync('cut', ['-d ', '-f1-3', '/proc/loadavg'], { encoding: 'utf8' }).trim()}`);
}

await main();
