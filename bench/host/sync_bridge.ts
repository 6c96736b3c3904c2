// Update files between the real sync worker and the host, in the real window
// of build/tallybook-automation: a peer's file of 1, 16 and 64 MiB read by the
// worker, and a change of that size written by it. Prints medians per size:
// the longest the page's thread went without running a 5 ms timer, from the
// request until 1.5 s after the worker reported (its kept state is saved 1 s
// after a change), and the throughput: a read from the worker being told of
// the file to its report, a write from the change to its report, less the
// worker's 200 ms wait. Run after scripts/build.sh:
//   NO_AT_BRIDGE=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" npx tsx bench/host/sync_bridge.ts
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { App } from '../../tests/e2e/app';

const SIZES_MIB = [1, 16, 64];
const runsOf = (mib: number) => (mib >= 64 ? 3 : 5);
const BUDGET = '0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4d';
const DEVICE = '11111111-2222-4333-8444-555555555555';
const PEER = 'aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee';
const WRITE_DELAY_MS = 200;
const AFTER_MS = 1500;

// The sync worker's module in the page's build (web/sync/worker.ts).
function workerUrl(): string {
  const name = readdirSync('build/web/_app/immutable').find((file) => /^worker-[\w-]+\.js$/.test(file));
  if (!name) throw new Error('no sync worker in build/web');
  return `/_app/immutable/${name}`;
}

// Starts the worker on a folder of its own and relays its script messages, as the page's client does.
const START = `
  const [url, folder, budgetId, device, done] = arguments;
  const worker = new Worker(url, { type: 'module' });
  const bench = (window.syncBench = { worker, waiting: null });
  worker.onmessage = ({ data }) => {
    if (data.type === 'bridge') {
      window.webkit.messageHandlers.tallybookSync.postMessage(data.request)
        .then((reply) => worker.postMessage({ type: 'bridge-reply', id: data.id, reply }));
    } else if (bench.waiting) bench.waiting(data);
  };
  bench.waiting = (message) => message.type === 'opened' && done(message.result);
  worker.postMessage({ type: 'open', request: { folder, device, budgetId,
    parts: { transactions: [], config: {}, importedHashes: [] } } });`;

// One read or write, timed: [ms to the worker's report, longest page block ms].
const STEP = `
  const [kind, bytes, run, done] = arguments;
  const bench = window.syncBench;
  let longest = 0, last = performance.now();
  const timer = setInterval(() => { const now = performance.now(); longest = Math.max(longest, now - last); last = now; }, 5);
  const finish = (elapsed, error) => setTimeout(() => { clearInterval(timer); done([elapsed, longest, error]); }, ${AFTER_MS});
  bench.waiting = (message) => {
    if (message.type !== 'status') return;
    bench.waiting = null;
    finish(performance.now() - start, message.error ?? (kind === 'read' && message.skipped.length !== run + 1 ? 'not read' : null));
  };
  let start;
  if (kind === 'read') {
    start = performance.now();
    bench.worker.postMessage({ type: 'changed' });
  } else {
    const record = { id: 'big', date: '2024-03-01', cycle: '2024 mars', description: 'x'.repeat(bytes) + run,
      montant: -1, panier: 'Besoin', sousCategorie: 'Autre' };
    bench.worker.postMessage({ type: 'local', changes: { put: [record], remove: [] } });
    start = performance.now();
  }`;

const STOP = `
  const [done] = arguments;
  const bench = window.syncBench;
  bench.waiting = (message) => message.type === 'closed' && done();
  bench.worker.postMessage({ type: 'close' });`;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const app = await App.start();
try {
  await app.ready();
  await app.driver.manage().setTimeouts({ script: 300_000 });
  const url = workerUrl();
  console.log('sync worker ↔ host, medians: size, runs, read MiB/s, read longest page block ms, write MiB/s, write longest page block ms');
  for (const mib of SIZES_MIB) {
    const folder = join(app.home, 'Sync', `${mib}MiB`);
    const peer = join(folder, BUDGET, PEER);
    mkdirSync(peer, { recursive: true });
    const opened = await app.driver.executeAsyncScript<{ ok: boolean }>(START, url, folder, BUDGET, DEVICE);
    if (!opened.ok) throw new Error(`open: ${JSON.stringify(opened)}`);
    const reads: number[][] = [];
    const writes: number[][] = [];
    const bytes = mib * 1024 * 1024;
    for (let run = 0; run < runsOf(mib); run++) {
      // Not an update: the worker reads it whole, then skips it at once.
      writeFileSync(join(peer, `${String(run + 1).padStart(12, '0')}.update`), Buffer.alloc(bytes, run + 1));
      for (const [kind, rows] of [['read', reads], ['write', writes]] as const) {
        const [elapsed, longest, error] = await app.driver.executeAsyncScript<[number, number, string | null]>(STEP, kind, bytes, run);
        if (error) throw new Error(`${kind} of ${mib} MiB: ${error}`);
        rows.push([mib / ((elapsed - (kind === 'write' ? WRITE_DELAY_MS : 0)) / 1000), longest]);
      }
    }
    await app.driver.executeAsyncScript(STOP);
    const column = (rows: number[][], i: number) => median(rows.map((row) => row[i])).toFixed(i === 0 ? 0 : 1);
    console.log(`${mib} MiB\t${runsOf(mib)}\t${column(reads, 0)}\t${column(reads, 1)}\t${column(writes, 0)}\t${column(writes, 1)}`);
  }
} finally {
  await app.stop();
}
