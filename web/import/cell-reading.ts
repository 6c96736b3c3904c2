import { netAmountText } from './amount';
import type { DateOrder } from './format';

// How every statement reader reads its date and amount cells, so that one
// cell reads the same whichever format it came in.

export type DecimalMark = ',' | '.';

const otherMark = (mark: DecimalMark): DecimalMark => (mark === ',' ? '.' : ',');

// A sign before (or a minus after), a euro sign on either side, white space
// around. Digit groups are cut by one mark throughout: a space of any width,
// an apostrophe, or the "." or "," that is not the decimal mark; every group
// after the first has exactly three digits, and the first is no zero.
const AMOUNT_FORMS: Readonly<Record<DecimalMark, RegExp>> = {
  ',': /^([+\-\u2212]?)\s*€?\s*([1-9]\d{0,2}(?:([\s'’.])\d{3})(?:\3\d{3})*|\d*)(?:,(\d*))?\s*€?\s*(-?)$/,
  '.': /^([+\-\u2212]?)\s*€?\s*([1-9]\d{0,2}(?:([\s'’,])\d{3})(?:\3\d{3})*|\d*)(?:\.(\d*))?\s*€?\s*(-?)$/,
};

/**
 * An amount cell written with `mark` as its decimal mark, as two-decimal text
 * ("-1234.56"); null when it is not an amount of that form, so that nothing
 * is ever read at another scale than written.
 */
export function readAmount(cell: string, mark: DecimalMark): string | null {
  const match = AMOUNT_FORMS[mark].exec(cell.trim());
  if (!match) return null;
  const [, sign, grouped, group, fraction = '', minusAfter] = match;
  const whole = group ? grouped.split(group).join('') : grouped;
  if (whole === '' && fraction === '') return null;
  if (sign !== '' && minusAfter !== '') return null;
  const negative = minusAfter !== '' || (sign !== '' && sign !== '+');
  const text = `${negative ? '-' : ''}${whole || '0'}${fraction ? `.${fraction}` : ''}`;
  return Number.isFinite(Number(text)) ? netAmountText(text, '') : null;
}

/**
 * The decimal mark a cell shows by itself: the later of "," and "." when it
 * holds both, the other one when a mark stands twice, a lone mark unless it
 * stands before exactly three final digits (a group, or a decimal, alike).
 * null when the cell does not tell.
 */
export function markOfCell(cell: string): DecimalMark | null {
  const comma = cell.lastIndexOf(',');
  const point = cell.lastIndexOf('.');
  if (comma >= 0 && point >= 0) return comma > point ? ',' : '.';
  const at = Math.max(comma, point);
  if (at < 0) return null;
  const mark = cell[at] as DecimalMark;
  if (cell.indexOf(mark) !== at) return otherMark(mark);
  return /^\d{3}(?!\d)/.test(cell.slice(at + 1)) ? null : mark;
}

/** A cell read without the rest of its file: a lone mark before three digits groups them, as in "1,234". */
export function readLoneAmount(cell: string): string | null {
  const mark = markOfCell(cell) ?? (cell.includes('.') ? ',' : '.');
  return readAmount(cell, mark);
}

// A cell with a comma, an apostrophe, a space or two points may hold digit
// groups, which Revolut never writes but a spreadsheet saving its file does.
const MAY_GROUP = /[,'’\s]|\..*\./;

/**
 * A Revolut amount cell as the text its reader takes: cells as Revolut
 * writes them ("-12.50", "-12,5") unchanged, so their rows and hashes stay
 * as they always were; cells with digit groups ("2.500,00", "1,234.56")
 * read on their own; anything else left for the reader's own rule.
 */
export function revolutAmountCell(cell: string): string {
  return MAY_GROUP.test(cell) ? (readLoneAmount(cell) ?? cell) : cell;
}

/**
 * The decimal mark of a file's amounts, judged from every cell: the one most
 * cells show, `fallback` when none tells. Cells of the other form then fail
 * to read, each with its line, instead of being read at another scale.
 */
export function judgeDecimalMark(cells: Iterable<string>, fallback: DecimalMark): DecimalMark {
  let commas = 0;
  let points = 0;
  for (const cell of cells) {
    const mark = markOfCell(cell);
    if (mark === ',') commas++;
    else if (mark === '.') points++;
  }
  return commas === points ? fallback : commas > points ? ',' : '.';
}

/** A YYYY-MM-DD text for a day of the calendar between years 1000 and 9999; null for any other. */
export function isoDate(year: number, month: number, day: number): string | null {
  if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1) return null;
  const check = new Date(Date.UTC(year, month - 1, day));
  if (check.getUTCMonth() !== month - 1) return null;
  return `${year}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

/**
 * Two-digit years: 00–69 are 20xx, 70–99 are 19xx. A fixed pivot keeps a
 * row's date (and hash) the same whenever the file is read; no statement
 * holds a year from the 2070s.
 */
export function fullYear(year: string): number {
  const value = Number(year);
  return year.length !== 2 ? value : value + (value < 70 ? 2000 : 1900);
}

const WRITTEN_DATE = /^(\d{1,4})[-/.](\d{1,2})[-/.](\d{1,4})(?!\d)/;

/** The three numbers a date cell starts with, in written order ("15/03/24 10:22" gives 15, 03, 24); null for no date. */
export function dateParts(cell: string): [string, string, string] | null {
  const match = WRITTEN_DATE.exec(cell);
  return match && [match[1], match[2], match[3]];
}

/** Whether a date's parts start with its year. */
export const isYearFirst = (parts: readonly string[]) => parts[0].length === 4;

/**
 * The date a cell starts with, as YYYY-MM-DD: year first whatever the order,
 * else day or month first as `order` says, with a two- or four-digit year.
 * null for anything that is no day of the calendar.
 */
export function readDate(cell: string, order: DateOrder): string | null {
  const parts = dateParts(cell);
  if (!parts) return null;
  const [first, second, third] = parts;
  if (isYearFirst(parts)) return third.length <= 2 ? isoDate(Number(first), Number(second), Number(third)) : null;
  if (first.length > 2 || (third.length !== 2 && third.length !== 4)) return null;
  const [day, month] = order === 'jour' ? [first, second] : [second, first];
  return isoDate(fullYear(third), Number(month), Number(day));
}

const COMPACT_DATE = /^(\d{4})(\d{2})(\d{2})/;

/** A date written YYYYMMDD, any time after it, as YYYY-MM-DD; null for anything else. */
export function readCompactDate(cell: string): string | null {
  const match = COMPACT_DATE.exec(cell);
  return match && isoDate(Number(match[1]), Number(match[2]), Number(match[3]));
}

/** What a file's dates tell of their order: one order, both (some dates each way), or nothing (every day ≤ 12). */
export type OrderFound = { order: DateOrder } | { conflict: [number, number] } | null;

/**
 * The order of a file's day-or-month-first dates, judged from every one: a
 * first number above 12 is a day, a second one above 12 a day too. `dates`
 * gives each date's parts; the conflict names the first date of each way.
 */
export function judgeDateOrder(dates: readonly (readonly string[] | null)[]): OrderFound {
  const dayFirst = dates.findIndex((parts) => parts !== null && !isYearFirst(parts) && Number(parts[0]) > 12);
  const monthFirst = dates.findIndex((parts) => parts !== null && !isYearFirst(parts) && Number(parts[1]) > 12);
  if (dayFirst >= 0 && monthFirst >= 0) return { conflict: [dayFirst, monthFirst] };
  if (dayFirst >= 0) return { order: 'jour' };
  if (monthFirst >= 0) return { order: 'mois' };
  return null;
}
