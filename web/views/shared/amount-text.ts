import { formatAmount, storedAmount, textOf } from '../../domain';

/**
 * A record's amount as the user reads it. Restored records may hold a text or
 * nothing in place of the number: they show what they hold, as text.
 */
export function amountText(montant: unknown): string {
  return typeof montant === 'number' ? formatAmount(montant) : textOf(montant);
}

/** Money going out is drawn white, everything else green. */
export function isNegative(montant: unknown): boolean {
  return storedAmount(montant) < 0;
}
