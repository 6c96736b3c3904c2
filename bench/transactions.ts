// Deterministic made-up histories for the benchmarks: every run measures the same data.
import { MOIS, PANIERS, subCategoriesOf, type Transaction } from '../web/domain';

let seed = 42;
function random(): number {
  seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31;
  return seed / 2 ** 31;
}
const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];

/** `count` transactions in random baskets spread over `cycles` monthly cycles from 2021 on. */
export function makeTransactions(count: number, cycles: number): Transaction[] {
  const labels = Array.from({ length: cycles }, (_, i) => `${2021 + Math.floor(i / 12)} ${MOIS[i % 12]}`);
  return Array.from({ length: count }, (_, i) => {
    const panier = pick(PANIERS);
    const montant = Math.round(random() * 20_000) / 100;
    return {
      id: String(i),
      date: '',
      cycle: pick(labels),
      description: `Opération ${i}`,
      montant: panier === 'Revenus' ? montant * 10 : -montant,
      panier,
      sousCategorie: random() < 0.1 ? '' : pick([...subCategoriesOf(panier), 'Autre']),
    };
  });
}

/** The median of `runs` timings of `work`, in milliseconds. */
export function medianMs(runs: number, work: () => void): number {
  const times = Array.from({ length: runs }, () => {
    const start = performance.now();
    work();
    return performance.now() - start;
  }).sort((a, b) => a - b);
  return times[Math.floor(runs / 2)];
}
