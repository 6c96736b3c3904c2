// Time of listCycles + summarizeCycle over 100,000 transactions spread over
// 60 cycles, median of several runs. Goal: under one frame (16 ms).
import { performance } from 'node:perf_hooks';
import {
  DEFAULT_CONFIG, MOIS, PANIERS, listCycles, subCategoriesOf, summarizeCycle, type Transaction,
} from '../web/domain';

const TRANSACTIONS = 100_000;
const CYCLES = 60;
const RUNS = 25;

// Deterministic pseudo-random numbers, so every run measures the same data.
let seed = 42;
function random(): number {
  seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31;
  return seed / 2 ** 31;
}
const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];

const cycles = Array.from({ length: CYCLES }, (_, i) => `${2021 + Math.floor(i / 12)} ${MOIS[i % 12]}`);

function makeTransactions(): Transaction[] {
  return Array.from({ length: TRANSACTIONS }, (_, i) => {
    const panier = pick(PANIERS);
    const montant = Math.round(random() * 20_000) / 100;
    return {
      id: String(i),
      date: '',
      cycle: pick(cycles),
      description: `Opération ${i}`,
      montant: panier === 'Revenus' ? montant * 10 : -montant,
      panier,
      sousCategorie: random() < 0.1 ? '' : pick([...subCategoriesOf(panier), 'Autre']),
    };
  });
}

function measureOnce(transactions: Transaction[]): number {
  const start = performance.now();
  const [newest] = listCycles(transactions);
  summarizeCycle(transactions, newest, DEFAULT_CONFIG);
  return performance.now() - start;
}

const transactions = makeTransactions();
const times = Array.from({ length: RUNS }, () => measureOnce(transactions)).sort((a, b) => a - b);
const median = times[Math.floor(RUNS / 2)];
console.log(
  `listCycles + summarizeCycle, ${TRANSACTIONS} transactions over ${CYCLES} cycles: ` +
    `median ${median.toFixed(2)} ms of ${RUNS} runs (goal < 16 ms)`,
);
