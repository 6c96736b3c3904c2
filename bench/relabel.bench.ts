// Time of relabelCycles over 100,000 dated transactions spread over five
// years, for a new start day, median of several runs. Goal: under 100 ms.
import { performance } from 'node:perf_hooks';
import { cycleLabel, relabelCycles, type Transaction } from '../web/domain';

const TRANSACTIONS = 100_000;
const DAYS = 5 * 365;
const RUNS = 25;

function makeTransactions(): Transaction[] {
  const start = Date.UTC(2021, 0, 1);
  return Array.from({ length: TRANSACTIONS }, (_, i) => {
    const date = new Date(start + (i % DAYS) * 86_400_000).toISOString().slice(0, 10);
    return {
      id: String(i),
      date,
      cycle: cycleLabel(date),
      description: `Opération ${i}`,
      montant: -((i % 2000) / 10),
      panier: 'Envie',
      sousCategorie: 'Sortie',
    };
  });
}

function measureOnce(transactions: Transaction[], day: number): number {
  const start = performance.now();
  relabelCycles(transactions, day);
  return performance.now() - start;
}

const transactions = makeTransactions();
// From day-27 labels to day 1 or day 15 in turn: a sixth or two fifths of the records change.
const times = Array.from({ length: RUNS }, (_, i) => measureOnce(transactions, i % 2 === 0 ? 1 : 15)).sort((a, b) => a - b);
const median = times[Math.floor(RUNS / 2)];
console.log(
  `relabelCycles, ${TRANSACTIONS} transactions over ${DAYS} days: ` +
    `median ${median.toFixed(2)} ms of ${RUNS} runs (goal < 100 ms)`,
);
