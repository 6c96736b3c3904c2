// One update file written and read back through the host's sync bridge, in
// the real window: the time each message takes to be answered, and the
// longest the page's thread went without running a 5 ms timer meanwhile.
// Prints medians per size. Run after scripts/build.sh:
//   NO_AT_BRIDGE=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" npx tsx bench/host/sync_bridge.ts
import { join } from 'node:path';
import { App } from '../../tests/e2e/app';

const SIZES_KIB = [1, 1024, 16 * 1024];
const RUNS = 5;

const ROUND_TRIP = `
  const [folder, kib, runs, done] = arguments;
  const sync = (request) => window.webkit.messageHandlers.tallybookSync.postMessage(request);
  const file = { budget: '0b6f1c9e-3d2a-4f5b-8c7d-9e0f1a2b3c4d', device: '11111111-2222-4333-8444-555555555555',
    name: '000000000001.update' };
  (async () => {
    await sync({ op: 'open', folder, device: file.device });
    const bytes = new Uint8Array(kib * 1024).map((_, i) => (i * 31) & 255);
    let text = '';
    for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode(...bytes.subarray(i, i + 32768));
    const data = btoa(text);
    const rows = [];
    for (let run = 0; run < runs; run++) {
      let longest = 0, last = performance.now();
      const timer = setInterval(() => { const now = performance.now(); longest = Math.max(longest, now - last); last = now; }, 5);
      const start = performance.now();
      const written = await sync({ op: 'write', ...file, data });
      const between = performance.now();
      const read = await sync({ op: 'read', ...file });
      const end = performance.now();
      clearInterval(timer);
      if (!written.ok || read.data !== data) throw new Error('round trip failed');
      rows.push([between - start, end - between, longest]);
    }
    done(rows);
  })().catch((e) => done(String(e)));`;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const app = await App.start();
try {
  await app.ready();
  await app.driver.manage().setTimeouts({ script: 300_000 });
  const folder = join(app.home, 'Sync', 'Tallybook');
  console.log(`sync bridge, medians of ${RUNS} runs: size, write ms, read ms, longest page gap ms`);
  for (const kib of SIZES_KIB) {
    const rows = await app.driver.executeAsyncScript<number[][] | string>(ROUND_TRIP, folder, kib, RUNS);
    if (typeof rows === 'string') throw new Error(rows);
    const column = (i: number) => median(rows.map((row) => row[i])).toFixed(1);
    console.log(`${kib} KiB\t${column(0)}\t${column(1)}\t${column(2)}`);
  }
} finally {
  await app.stop();
}
