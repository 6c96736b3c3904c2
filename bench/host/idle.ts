// The app left alone on each tab in the real window: the CPU time its web
// process spends per second while nothing happens (the page's thread, and
// all threads with WebKit's painting and compositing). An idle app should
// cost next to nothing. Run after scripts/build.sh:
//   NO_AT_BRIDGE=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" npx tsx bench/host/idle.ts
import { App } from '../../tests/e2e/app';
import { openTab } from '../../tests/e2e/pages';
import { cpuMs, processCpuMs, webProcessOf } from './web-process';

const SETTLE_MS = 1500;
const MEASURED_MS = 3000;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const app = await App.start();
try {
  await app.ready();
  const web = webProcessOf(app.pid);
  // Past the idle-time loading of the views after start.
  await sleep(4000);
  console.log(`idle, CPU time per second over ${MEASURED_MS / 1000} s, ${SETTLE_MS / 1000} s after each click on a tab`);
  for (const tab of ['Dashboard', 'Tendances', 'Saisie', 'Import', 'Historique', 'Réglages']) {
    await openTab(app.driver, tab);
    await sleep(SETTLE_MS);
    const [page, all] = [cpuMs(web), processCpuMs(web)];
    await sleep(MEASURED_MS);
    const perSecond = (ms: number) => ((ms * 1000) / MEASURED_MS).toFixed(1).padStart(6);
    console.log(`  ${tab.padEnd(11)} page's thread ${perSecond(cpuMs(web) - page)} ms/s, all threads ${perSecond(processCpuMs(web) - all)} ms/s`);
  }
} finally {
  await app.stop();
}
