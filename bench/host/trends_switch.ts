// Time from a click on the "Tendances" tab to its charts painted, in the real
// window, with 100,000 transactions over 60 cycles (goal: at most 100 ms).
// The first switch comes IDLE_MS (default 2000) after the dashboard showed;
// IDLE_MS=0 clicks at once, before the page could prepare the view. Beside
// each wall time, the CPU time of the web process's main thread and of all its
// threads (rasterising runs on others): on a busy machine the wall time
// swells, the CPU times much less.
// Run after scripts/build.sh:
//   NO_AT_BRIDGE=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" npx tsx bench/host/trends_switch.ts
import { App } from '../../tests/e2e/app';
import { DEFAULT_CONFIG } from '../../web/domain';
import { makeTransactions } from '../transactions';
import { cpuMs, processCpuMs, webProcessOf } from './web-process';

const TRANSACTIONS = 100_000;
const CYCLES = 60;
const RUNS = 9;
const IDLE_MS = Number(process.env.IDLE_MS ?? 2000);

// Clicks a tab of the shown tab bar; answers once `painted` holds and a frame has gone to screen.
const SWITCH = `
  const [label, painted, done] = arguments;
  const button = [...document.querySelectorAll('nav button')].find(
    (b) => b.textContent.includes(label) && b.offsetParent !== null);
  const start = performance.now();
  button.click();
  const check = () => document.querySelectorAll(painted).length > 0
    ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - start)))
    : requestAnimationFrame(check);
  check();`;

const STORE = `
  const [document, done] = arguments;
  const open = indexedDB.open('tallybook');
  open.onsuccess = () => {
    const write = open.result.transaction('app', 'readwrite');
    write.objectStore('app').put(document, 'data');
    write.oncomplete = () => { open.result.close(); done(); };
  };`;

const app = await App.start();
try {
  const { driver } = app;
  await app.ready();
  await driver.manage().window().setRect({ width: 1024, height: 800 });
  await driver.manage().setTimeouts({ script: 120_000 });
  const document = {
    version: 1,
    transactions: makeTransactions(TRANSACTIONS, CYCLES),
    config: DEFAULT_CONFIG,
    importedHashes: [],
  };
  await driver.executeAsyncScript(STORE, document);
  await driver.navigate().refresh();
  await app.ready();
  // A person reads the dashboard before a first click; the page prepares the
  // view's code and series in idle time meanwhile.
  await driver.sleep(IDLE_MS);

  const web = webProcessOf(app.pid);
  const [times, main, all] = [[] as number[], [] as number[], [] as number[]];
  for (let i = 0; i < RUNS; i++) {
    const [mainBefore, allBefore] = [cpuMs(web), processCpuMs(web)];
    times.push(await driver.executeAsyncScript<number>(SWITCH, 'Tendances', 'svg[role="group"]'));
    main.push(cpuMs(web) - mainBefore);
    all.push(processCpuMs(web) - allBefore);
    await driver.executeAsyncScript(SWITCH, 'Dashboard', 'select[aria-label="Cycle"]');
  }
  const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const figures = (values: number[]) => `first ${values[0].toFixed(0)} ms, then median ${median(values.slice(1)).toFixed(0)} ms`;
  console.log(`switch to Tendances, ${TRANSACTIONS} transactions over ${CYCLES} cycles, real window (goal <= 100 ms):`);
  console.log(`  to charts painted   ${figures(times)} of ${RUNS - 1}  [${times.map((t) => t.toFixed(0)).join(', ')}]`);
  console.log(`  main-thread CPU     ${figures(main)}`);
  console.log(`  all threads' CPU    ${figures(all)}`);
} finally {
  await app.stop();
}
