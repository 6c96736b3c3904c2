import {
  BUDGET_PANIERS,
  formatPercent,
  formatShare,
  groupedOperationCount,
  isRecord,
  numberOf,
  percentTotal,
  readPercentInput,
} from '../../domain';

/** What the four target fields hold, by basket. */
export type TargetTexts = Record<string, string>;

/** A stored target as the field shows it; '' when it is not a number. */
function targetText(value: unknown): string {
  const number = value == null || value === '' ? NaN : numberOf(value);
  return Number.isFinite(number) ? formatPercent(number) : '';
}

/** The fields' texts for the stored targets (restored ones may be of any shape). */
export function targetTexts(cibles: unknown): TargetTexts {
  const table = isRecord(cibles) ? cibles : {};
  return Object.fromEntries(BUDGET_PANIERS.map((panier) => [panier, targetText(table[panier])]));
}

/** Each field read as a share, null where it is refused. */
export function readTargets(texts: TargetTexts): (number | null)[] {
  return BUDGET_PANIERS.map((panier) => readPercentInput(texts[panier] ?? ''));
}

/** "Total : 97,5 %", counting refused fields as nothing. */
export function totalText(values: readonly (number | null)[]): string {
  return `Total : ${formatShare(percentTotal(values.map((value) => value ?? 0)))}`;
}

/** The note under the total, '' when everything is allocated. */
export function allocationNote(values: readonly (number | null)[]): string {
  const total = percentTotal(values.map((value) => value ?? 0));
  const gap = percentTotal([Math.abs(100 - total)]);
  if (total < 100) return `${formatShare(gap)} du revenu reste à répartir.`;
  if (total > 100) return `${formatShare(gap)} de trop : les cibles dépassent le revenu.`;
  return '';
}

/**
 * The targets to store: the four read values over the stored table, so that
 * targets of other baskets a backup may carry are kept.
 */
export function targetsToSave(cibles: unknown, values: readonly number[]): Record<string, number> {
  const kept = isRecord(cibles) ? cibles : {};
  return { ...kept, ...Object.fromEntries(BUDGET_PANIERS.map((panier, i) => [panier, values[i]])) } as Record<string, number>;
}

/** The question asked before relabelling `count` records. */
export function relabelQuestion(count: number): string {
  return `Recalculer les cycles de ${groupedOperationCount(count)} ?`;
}
