import { readAmountInput } from './amount-input';

const DECIMAL = /^[+-]?\d+(\.\d+)?$/;

/**
 * A record's amount as a number; NaN when it holds none. A record restored
 * from an odd backup may hold its amount as text ("-12.5", "1 234,50"): read
 * here alone, it counts the same on the dashboard, in the ledger's total and
 * in the editor. Anything else (null, true, a list) holds no amount.
 */
export function storedAmount(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : NaN;
  if (typeof value !== 'string') return NaN;
  const typed = readAmountInput(value);
  if (typed !== null) return typed;
  const text = value.trim();
  return DECIMAL.test(text) && Number.isFinite(Number(text)) ? Number(text) : NaN;
}

/** The amount a total counts: a stored amount, 0 when it holds none. */
export function countedAmount(value: unknown): number {
  const amount = storedAmount(value);
  return Number.isNaN(amount) ? 0 : amount;
}
