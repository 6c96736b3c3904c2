// Replays a run: CRASH_SEED=<the seed it printed> tests/e2e/run.sh tests/e2e/crash.e2e.ts
import { expect, it } from 'vitest';
import type { WebDriver } from 'selenium-webdriver';
import { Random } from '../../bench/fuzz-input';
import { App, freshHome } from './app';
import { openTab, storedTransactions } from './pages';

const RUNS = 20;
// A save starts 250 ms after the last change; an edit followed by this much
// quiet has surely been written, whatever the kill interrupts later.
const SURELY_SAVED_MS = 1000;
const GAPS_MS = [0, 50, 150, 400, 1200];
// The kills' times and the gaps between edits are drawn from it; the clock's by default.
const SEED = Number(process.env.CRASH_SEED ?? Date.now() % 2 ** 32);

interface Edit {
  description: string;
  at: number;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

// One entry through the form's own fields and button, without a WebDriver
// round trip per keystroke, so that edits come as fast as a burst needs.
function addThroughForm(driver: WebDriver, description: string): Promise<void> {
  return driver.executeScript(
    `const set = (selector, value) => {
      const field = document.querySelector(selector);
      field.value = value;
      field.dispatchEvent(new Event('input', { bubbles: true }));
    };
    set('input[aria-label="Montant"]', '1');
    set('input[placeholder^="Ex."]', arguments[0]);
    document.querySelector('button[type="submit"]').click();`,
    description,
  );
}

/** Edits at random gaps until the app is killed at `killAt`; the edits that the page took, with their times. */
async function burst(app: App, run: number, killAt: number, random: Random): Promise<{ edits: Edit[]; killed: number }> {
  const edits: Edit[] = [];
  const kill = sleep(killAt - Date.now()).then(async () => {
    const killed = Date.now();
    await app.kill();
    return killed;
  });
  let stopped = false;
  void kill.then(() => (stopped = true));
  for (let i = 1; !stopped; i++) {
    const description = `run ${run} edit ${i}`;
    try {
      await addThroughForm(app.driver, description);
    } catch {
      break; // the app is gone
    }
    edits.push({ description, at: Date.now() });
    await sleep(random.pick(GAPS_MS));
  }
  return { edits, killed: await kill };
}

/** How many of the edits had surely been saved: all up to the last one followed by enough quiet. */
function surelySaved(edits: Edit[], killed: number): number {
  let count = 0;
  edits.forEach((edit, i) => {
    const next = edits[i + 1]?.at ?? killed;
    if (next - edit.at >= SURELY_SAVED_MS) count = i + 1;
  });
  return count;
}

it(`keeps a complete earlier save through ${RUNS} kills during bursts of edits`, async ({ onTestFailed }) => {
  console.log(`crash journey, seed ${SEED}`);
  onTestFailed(() => console.error(`replay: CRASH_SEED=${SEED} tests/e2e/run.sh tests/e2e/crash.e2e.ts`));
  const home = freshHome();
  let kept: string[] = [];
  let last: { edits: Edit[]; killed: number } | undefined;
  let lost = 0;
  let inFlight = 0;
  for (let run = 1; ; run++) {
    // Every start after a kill must come up with the data of a whole save.
    const app = await App.start(home);
    await app.ready();
    const stored = (await storedTransactions(app.driver)).map((t) => t.description);
    if (last) {
      // Newest first: the first edits of the last run, in reverse, then what was kept before.
      const written = stored.length - kept.length;
      expect(stored, `seed ${SEED}, after run ${run - 1}`).toEqual([...last.edits.slice(0, written).map((e) => e.description).reverse(), ...kept]);
      lost += Math.max(0, surelySaved(last.edits, last.killed) - written);
      inFlight += last.edits.length - written;
      kept = stored;
    }
    if (run > RUNS) {
      await app.stop();
      break;
    }
    await openTab(app.driver, 'Saisie');
    // A generator per run: a replay's runs draw the same, however many edits each took before.
    const random = new Random(SEED + run);
    last = await burst(app, run, Date.now() + 300 + random.next() * 2000, random);
  }
  console.log(`${RUNS} runs, ${RUNS} kills, ${kept.length} records kept, ${lost} lost, ${inFlight} in flight at the kill`);
  expect(lost, `seed ${SEED}`).toBe(0);
}, 300_000);
