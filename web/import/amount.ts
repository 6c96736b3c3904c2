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

/**
 * The amount cell minus the fee cell, taken to two decimals and written so.
 * Cells written as plain euros and cents are subtracted as whole cents:
 * reading and writing them through doubles was a tenth of an import's time.
 */
export function netAmountText(amountCell: string, feeCell: string): string {
  const fee = readCents(feeCell);
  const cents = readCents(amountCell) - fee;
  if (fee === 0 && isWrittenAs(amountCell, cents)) return amountCell;
  if (!Number.isNaN(cents)) return writeCents(cents);
  const difference = parseAmount(amountCell) - parseAmount(feeCell);
  // Two huge finite amounts may still differ by more than a double holds.
  return formatTwoDecimals(Number.isFinite(difference) ? difference : 0);
}

/** The cell read as an amount and written with two decimals. */
export function balanceText(cell: string): string {
  const cents = readCents(cell);
  if (isWrittenAs(cell, cents)) return cell;
  return Number.isNaN(cents) ? formatTwoDecimals(parseAmount(cell)) : writeCents(cents);
}

// Below 10^10 euros the doubles' error stays far under half a cent, so whole
// cents round as the two doubles' difference does.
const MAX_UNIT_DIGITS = 10;

/** Whole cents of a cell written as an optional sign, up to ten digits and up to two decimals; NaN otherwise. */
function readCents(cell: string): number {
  if (cell === '') return 0;
  let i = cell.charCodeAt(0) === 45 || cell.charCodeAt(0) === 43 ? 1 : 0;
  const negative = cell.charCodeAt(0) === 45;
  let units = 0;
  const first = i;
  for (; i < cell.length && isDigit(cell.charCodeAt(i)); i++) units = units * 10 + cell.charCodeAt(i) - 48;
  if (i === first || i - first > MAX_UNIT_DIGITS) return NaN;
  let cents = units * 100;
  if (i < cell.length) {
    if (cell.charCodeAt(i) !== 46 || cell.length - i > 3) return NaN;
    for (let scale = 10, j = i + 1; j < cell.length; j++, scale /= 10) {
      if (!isDigit(cell.charCodeAt(j))) return NaN;
      cents += (cell.charCodeAt(j) - 48) * scale;
    }
  }
  return negative ? -cents : cents;
}

const isDigit = (code: number) => code >= 48 && code <= 57;

/**
 * Whether `writeCents(cents)` would give `cell` back, `cents` being what
 * `readCents` read from it: most cells are written so already, and are kept
 * rather than written again. That is a point and two decimals, no plus sign,
 * no leading zero, and a minus only before a non-zero amount.
 */
function isWrittenAs(cell: string, cents: number): boolean {
  if (Number.isNaN(cents) || cell.charCodeAt(cell.length - 3) !== 46) return false;
  const first = cell.charCodeAt(0) === 45 ? 1 : 0;
  if (first === 1 && cents === 0) return false;
  return isDigit(cell.charCodeAt(first)) && (cell.charCodeAt(first) !== 48 || first + 1 === cell.length - 3);
}

function writeCents(cents: number): string {
  const whole = Math.abs(cents);
  const rest = whole % 100;
  return `${cents < 0 ? '-' : ''}${(whole - rest) / 100}.${rest < 10 ? '0' : ''}${rest}`;
}
