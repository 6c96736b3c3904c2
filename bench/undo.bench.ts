// The safety net on a 100,000-transaction document, median of several runs:
// undo of a bulk delete of 10,000 (goal ≤ 50 ms to the state updated, and
// with the dashboard's figures derived again), and a restore point (goal
// ≤ 100 ms of the page's thread: here its JSON text, written a slice at a
// time, so both the longest stretch and the whole are shown; the write
// itself runs in fake-indexeddb on this same thread and is shown apart).
import 'fake-indexeddb/auto';
import { performance } from 'node:perf_hooks';
import './svelte-runes';
import { DEFAULT_CONFIG, MOIS, PANIERS, listCycles, summarizeCycle, type Transaction } from '../web/domain';

const { BudgetStore } = await import('../web/store/store.svelte');
const { RestorePointArchive } = await import('../web/store/restore-points');
const { documentText } = await import('../web/store/document-text');

const TRANSACTIONS = 100_000;
const DELETED = 10_000;
const RUNS = 9;

const median = (times: number[]) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
// On a machine shared with other work the wall clock counts time spent
// waiting for a core; the process's CPU time does not, so both are shown.
const cpuMs = (since: NodeJS.CpuUsage) => {
  const used = process.cpuUsage(since);
  return (used.user + used.system) / 1000;
};

function makeTransactions(): Transaction[] {
  return Array.from({ length: TRANSACTIONS }, (_, i) => ({
    id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    date: `2025-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')}`,
    cycle: `2025 ${MOIS[i % 12]}`,
    description: `CARTE X1234 Opération numéro ${i}`,
    montant: -((i % 5000) / 100),
    panier: PANIERS[i % PANIERS.length],
    sousCategorie: 'Autre',
  }));
}

const transactions = makeTransactions();
const document = { version: 1, transactions, config: DEFAULT_CONFIG, importedHashes: [] };
const backend = { load: async () => document, save: async () => {} };
const store = new BudgetStore(backend, new RestorePointArchive());
await store.init();

const undoTimes: number[] = [];
const undoAndDeriveTimes: number[] = [];
for (let run = 0; run < RUNS; run++) {
  const deleted = new Set(store.transactions.slice(run * DELETED, (run + 1) * DELETED));
  store.removeMany([...deleted]);
  let start = performance.now();
  store.undo();
  undoTimes.push(performance.now() - start);

  store.redo();
  start = performance.now();
  store.undo();
  const [newest] = listCycles(store.transactions);
  summarizeCycle(store.transactions, newest, store.config);
  undoAndDeriveTimes.push(performance.now() - start);
  if (store.transactions.length !== TRANSACTIONS) throw new Error('undo did not restore the document');
}
console.log(
  `undo of a bulk delete of ${DELETED} of ${TRANSACTIONS}: median ${median(undoTimes).toFixed(2)} ms to the state updated, ` +
    `${median(undoAndDeriveTimes).toFixed(2)} ms with the dashboard derived again, ${RUNS} runs (goal ≤ 50 ms)`,
);

/** Runs `work` beside a chain of zero-delay timers; gives the longest gap between them, in ms. */
async function longestStretch(work: () => Promise<unknown>): Promise<number> {
  let longest = 0;
  let running = true;
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  await work();
  running = false;
  return Math.max(longest, performance.now() - last);
}

const stretches: number[] = [];
const textTimes: number[] = [];
const textCpu: number[] = [];
const wholeTimes: number[] = [];
for (let run = 0; run < RUNS; run++) {
  const state = { version: 1, transactions: store.transactions as Transaction[], config: store.config, importedHashes: [...store.importedHashes] };
  const cpu = process.cpuUsage();
  let start = performance.now();
  const text = await documentText(state);
  textTimes.push(performance.now() - start);
  textCpu.push(cpuMs(cpu));
  stretches.push(await longestStretch(() => documentText(state)));
  start = performance.now();
  await store.keepRestorePoint('avant réinitialisation');
  wholeTimes.push(performance.now() - start);
  if (text.length === 0) throw new Error('empty restore point');
}
console.log(
  `restore point of ${TRANSACTIONS} transactions: its text holds the page's thread at most ${median(stretches).toFixed(1)} ms at a time ` +
    `(goal ≤ 100 ms), ${median(textCpu).toFixed(1)} ms of CPU in all (${median(textTimes).toFixed(1)} ms from start to end); ` +
    `${median(wholeTimes).toFixed(1)} ms with the fake-indexeddb write and rotation, medians of ${RUNS} runs`,
);
