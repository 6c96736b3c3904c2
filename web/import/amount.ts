// An optional sign, digits with an optional fraction (or a point and digits),
// an optional exponent. Anything after it is ignored.
const NUMBER_PREFIX = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?/;
// Most cells are a plain number alone: read whole, with no match to allocate.
const PLAIN_NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;
const NEEDS_CLEANING = /[\s,]/;

/**
 * A statement cell as a number: white space (thousands separators) removed,
 * the first comma taken for the decimal point, 0 for anything unreadable.
 * A number too large for a double reads as unreadable too: an infinite amount
 * would be saved as null.
 */
export function parseAmount(cell?: string): number {
  if (!cell) return 0;
  const value = PLAIN_NUMBER.test(cell) ? Number(cell) : readPrefix(cell);
  return Number.isFinite(value) ? value : 0;
}

function readPrefix(cell: string): number {
  const compact = NEEDS_CLEANING.test(cell) ? cell.replace(/\s/g, '').replace(',', '.') : cell;
  const match = NUMBER_PREFIX.exec(compact);
  return match ? Number(match[0]) : 0;
}

/**
 * The value with two decimals, nearest to the exact double, ties away from
 * zero (which is what `toFixed` does); zero is never written "-0.00".
 */
export function formatTwoDecimals(value: number): string {
  if (!Number.isFinite(value)) return String(value);
  // toFixed switches to exponent notation from 1e21 on; such doubles are integers.
  const text = Math.abs(value) < 1e21 ? value.toFixed(2) : `${BigInt(value)}.00`;
  return text === '-0.00' ? '0.00' : text;
}
