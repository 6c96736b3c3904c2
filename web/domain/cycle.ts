import { textOf } from './field-value';
import type { Transaction } from './vocabulary';

export const MOIS = [
  'janvier', 'février', 'mars', 'avril', 'mai', 'juin',
  'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre',
] as const;

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

function daysInMonth(year: number, month: number): number {
  if (month === 2) return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

/** The day a cycle starts on unless the user chose another. */
export const DEFAULT_CYCLE_START_DAY = 27;

/** The configured start day when it is an integer from 1 to 28, else the default. */
export function cycleStartDay(config: unknown): number {
  const day = (config as { jourDebutCycle?: unknown } | null | undefined)?.jourDebutCycle;
  return Number.isInteger(day) && (day as number) >= 1 && (day as number) <= 28
    ? (day as number)
    : DEFAULT_CYCLE_START_DAY;
}

/**
 * The label of the cycle holding an ISO date. A cycle is named for the month
 * it ends in: from the start day on (27 by default), a date belongs to the
 * next month's cycle; with day 1 cycles are calendar months. Unreadable or
 * impossible dates give ''.
 */
export function cycleLabel(date: string, startDay = DEFAULT_CYCLE_START_DAY): string {
  const match = typeof date === 'string' ? ISO_DATE.exec(date) : null;
  if (!match) return '';
  let year = Number(match[1]);
  let month = Number(match[2]);
  const day = Number(match[3]);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return '';
  if (startDay > 1 && day >= startDay) month += 1;
  if (month > 12) {
    month = 1;
    year += 1;
  }
  return `${year} ${MOIS[month - 1]}`;
}

/** year × 100 + month number; NaN when the year piece is not a number. */
export function cycleSortKey(label: string): number {
  const [year = '', month = ''] = textOf(label).split(' ');
  if (!/^\d+$/.test(year)) return NaN;
  return Number(year) * 100 + (MOIS as readonly string[]).indexOf(month) + 1;
}

/**
 * Distinct non-empty cycle labels, newest first; a label that is no text
 * (only restored data has them) is listed as its text. Labels without a
 * numeric year go last; equal keys go by text, so the order never depends on
 * the records' order.
 */
export function listCycles(transactions: readonly Transaction[]): string[] {
  const labels = new Set<string>();
  for (const t of transactions) {
    const label = textOf(t.cycle);
    if (label !== '') labels.add(label);
  }
  const keyed = [...labels].map((label) => ({ label, key: orderKey(cycleSortKey(label)) }));
  keyed.sort((a, b) => b.key - a.key || byText(a.label, b.label));
  return keyed.map((k) => k.label);
}

// Well-formed keys are never negative.
const orderKey = (key: number) => (Number.isNaN(key) ? -1 : key);
const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

const twoDigits = (n: number) => String(n).padStart(2, '0');

/** The local calendar date of `now` (today by default) as YYYY-MM-DD. */
export function todayIso(now: Date = new Date()): string {
  return `${now.getFullYear()}-${twoDigits(now.getMonth() + 1)}-${twoDigits(now.getDate())}`;
}
