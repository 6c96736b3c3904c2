import { listCycles } from './cycle';
import { textOf } from './field-value';
import { CycleTotals, type CycleSummary, type SubCategoryTotal } from './summary';
import { BUDGET_PANIERS, type BudgetConfig, type Transaction } from './vocabulary';

/** One cycle as the trends read it: the dashboard's summary and every spending group. */
export interface CycleTrend {
  summary: CycleSummary;
  sousCategories: SubCategoryTotal[];
}

/**
 * Every cycle's figures, oldest first, in one pass over the transactions.
 * Cycles and their order are the dashboard's (`listCycles`); records without
 * a cycle label count in none, as there.
 */
export function cycleTrends(transactions: readonly Transaction[], config: BudgetConfig): CycleTrend[] {
  // Keyed by text, as the summary matches cycles: a restored numeric label counts too.
  const byCycle = new Map<string, CycleTotals>();
  for (const t of transactions) {
    const label = textOf(t.cycle);
    let totals = byCycle.get(label);
    if (!totals) byCycle.set(label, (totals = new CycleTotals()));
    totals.add(t);
  }
  // listCycles reads only the label: ordering one record per cycle spares a second pass.
  const labels = [...byCycle.keys()].map((cycle) => ({ cycle }) as Transaction);
  return listCycles(labels)
    .reverse()
    .map((cycle) => {
      const totals = byCycle.get(cycle)!;
      return { summary: totals.summary(cycle, config), sousCategories: totals.subCategories() };
    });
}

/** The savings rate, or null for a cycle without income, where it means nothing. */
export function savingsRate(summary: CycleSummary): number | null {
  return summary.revenus > 0 ? summary.tauxEpargne : null;
}

/** A budget basket's share of income in whole percent, or null without income. */
export function incomeShare(summary: CycleSummary, panier: string): number | null {
  const line = summary.budget.find((l) => l.panier === panier);
  return line && summary.revenus > 0 ? line.reelPct : null;
}

/** What the category chart follows: a budget basket, or one of its sub-categories. */
export interface TrendSubject {
  panier: string;
  /** Absent for the basket as a whole. */
  label?: string;
}

/**
 * The subject's amount in a cycle: a basket's net figure as the budget rule
 * shows it, a sub-category's spending as the top spending list does.
 */
export function subjectAmount(trend: CycleTrend, subject: TrendSubject): number {
  if (subject.label === undefined) {
    return trend.summary.budget.find((l) => l.panier === subject.panier)?.reel ?? 0;
  }
  const group = trend.sousCategories.find((g) => g.panier === subject.panier && g.label === subject.label);
  return group?.total ?? 0;
}

// One collator for every comparison: localeCompare with a locale builds one per call.
const byFrenchText = new Intl.Collator('fr').compare;

/** Sub-categories spent on in any of the cycles, by basket then label. */
export function spentSubCategories(trends: readonly CycleTrend[]): TrendSubject[] {
  const seen = new Map<string, TrendSubject>();
  for (const trend of trends) {
    for (const { panier, label } of trend.sousCategories) seen.set(`${panier}\n${label}`, { panier, label });
  }
  const rank = (s: TrendSubject) => (BUDGET_PANIERS as readonly string[]).indexOf(s.panier);
  return [...seen.values()].sort((a, b) => rank(a) - rank(b) || byFrenchText(a.label!, b.label!));
}

/** The mean of the values; 0 for none. */
export function average(values: readonly number[]): number {
  return values.length === 0 ? 0 : values.reduce((sum, v) => sum + v, 0) / values.length;
}
