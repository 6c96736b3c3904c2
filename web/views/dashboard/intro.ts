import { BUDGET_PANIERS, formatShare, numberOf, type BudgetConfig } from '../../domain';
import { platform } from '../../platform';

// A device's own choice, never part of the budget or its backups.
const DISMISSED_KEY = 'tallybook.intro-dismissed';

export function introDismissed(): boolean {
  return platform.localStorage()?.getItem(DISMISSED_KEY) === '1';
}

export function dismissIntro(): void {
  platform.localStorage()?.setItem(DISMISSED_KEY, '1');
}

/** "Besoin 35 %, Envie 20 %, …": each basket's target as the dashboard judges it. */
export function targetsText(config: BudgetConfig): string {
  const cibles = (config.cibles ?? {}) as Record<string, unknown>;
  const share = (value: unknown) => {
    const number = numberOf(value);
    return Number.isFinite(number) ? number : 0;
  };
  return BUDGET_PANIERS.map((panier) => `${panier} ${formatShare(share(cibles[panier] ?? 0))}`).join(', ');
}

/** "du 27 d’un mois au 26 du suivant", or the calendar month when cycles start on the 1st. */
export function cycleSpanText(startDay: number): string {
  return startDay === 1 ? 'du 1er au dernier jour de chaque mois' : `du ${startDay} d’un mois au ${startDay - 1} du suivant`;
}
