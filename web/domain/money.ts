// The French amount texts are built here rather than with Intl.NumberFormat so
// that they are the same in every engine: ICU versions differ on the grouping
// space. Rounding follows ICU: halves are judged on the shortest decimal form
// of the number (1.005 is a half and gives 1,01), as the user typed it.

import { numberOf } from './field-value';

const GROUP = '\u202f';
const MINUS = '\u2212';

/** `value` (finite, ≥ 0) rounded half up to `decimals` places, as plain digits. */
function roundedDigits(value: number, decimals: number): string {
  const [mantissa, exponent = '0'] = String(value).split('e');
  const [whole, fraction = ''] = mantissa.split('.');
  const digits = whole + fraction;
  const kept = whole.length + Number(exponent) + decimals;
  if (kept < 0) return '0'.repeat(decimals + 1);
  const roundUp = (digits[kept] ?? '0') >= '5';
  const scaled = BigInt(digits.slice(0, kept).padEnd(kept, '0') || '0') + (roundUp ? 1n : 0n);
  return scaled.toString().padStart(decimals + 1, '0');
}

function groupThousands(integer: string): string {
  return integer.replace(/\B(?=(\d{3})+$)/g, GROUP);
}

/** French text of |value| with `decimals` places, without sign. */
function frenchDigits(value: number, decimals: number): string {
  if (Number.isNaN(value)) return 'NaN';
  if (!Number.isFinite(value)) return '∞';
  const digits = roundedDigits(Math.abs(value), decimals);
  const integer = groupThousands(digits.slice(0, digits.length - decimals));
  return decimals === 0 ? integer : `${integer},${digits.slice(-decimals)}`;
}

// A value that rounds to zero is written without sign.
function withHyphen(value: number, text: string): string {
  return value < 0 && /[1-9∞]/.test(text) ? `-${text}` : text;
}

/** Two decimals, halves away from zero: -1234 → "-1 234,00 €". */
export function formatAmount(amount: number): string {
  // Restored records may carry text amounts; read them as the platform would.
  const value = numberOf(amount);
  return `${withHyphen(value, frenchDigits(value, 2))} €`;
}

/** Whole euros, halves toward +∞: 999.5 → "1 000 €", -2.5 → "-2 €". */
export function formatEuros(amount: number): string {
  const value = Math.round(numberOf(amount));
  return `${withHyphen(value, frenchDigits(value, 0))} €`;
}

/** Whole euros of the magnitude, halves away from zero, with a sign: -2.5 → "−3 €"; what rounds to 0 is "+0 €", never "−0 €". */
export function formatSignedEuros(amount: number): string {
  const value = numberOf(amount);
  const euros = Math.round(Math.abs(value));
  const sign = value < 0 && euros > 0 ? MINUS : '+';
  return `${sign}${frenchDigits(euros, 0)} €`;
}

/** A count with its thousands grouped: 12345 → "12 345". */
export function formatCount(count: number): string {
  return frenchDigits(count, 0);
}
