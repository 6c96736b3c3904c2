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

const twoDigits = (n: number) => String(n).padStart(2, '0');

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

/** Inclusive bounds of a cycle, as ISO dates. */
export interface CycleBounds {
  first: string;
  last: string;
}

const isoOf = (year: number, month: number, day: number) =>
  `${year}-${twoDigits(month)}-${twoDigits(day)}`;

/**
 * First and last date of the cycle holding an ISO date, for a start day;
 * null when the date has no cycle.
 */
export function cycleBounds(date: string, startDay = DEFAULT_CYCLE_START_DAY): CycleBounds | null {
  if (cycleLabel(date, startDay) === '') return null;
  const [year, month, day] = date.split('-').map(Number);
  if (startDay === 1) return { first: isoOf(year, month, 1), last: isoOf(year, month, daysInMonth(year, month)) };
  // The cycle starts this month on or after the start day, else the month before.
  const [startYear, startMonth] = day >= startDay ? [year, month] : month === 1 ? [year - 1, 12] : [year, month - 1];
  const [endYear, endMonth] = startMonth === 12 ? [startYear + 1, 1] : [startYear, startMonth + 1];
  return { first: isoOf(startYear, startMonth, startDay), last: isoOf(endYear, endMonth, startDay - 1) };
}

/** "2024-03-01" → "1er mars 2024"; '' for a date without a cycle. */
export function formatLongDate(date: string): string {
  if (cycleLabel(date) === '') return '';
  const [year, month, day] = date.split('-').map(Number);
  return `${day === 1 ? '1er' : day} ${MOIS[month - 1]} ${year}`;
}

/**
 * The list with every dated record's label computed for the start day. Other
 * records, and those whose label does not change, are kept as they are.
 */
export function relabelCycles(transactions: readonly Transaction[], startDay: number): Transaction[] {
  // Histories repeat their dates: each distinct one is labelled once.
  const labels = new Map<unknown, string>();
  return transactions.map((t) => {
    let label = labels.get(t.date);
    if (label === undefined) labels.set(t.date, (label = cycleLabel(t.date, startDay)));
    return label === '' || label === t.cycle ? t : { ...t, cycle: label };
  });
}

/** How many records have a date a cycle can be computed from. */
export function countDated(transactions: readonly Transaction[]): number {
  let count = 0;
  for (const t of transactions) if (cycleLabel(t.date) !== '') count++;
  return count;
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

/** The local calendar date of `now` (today by default) as YYYY-MM-DD. */
export function todayIso(now: Date = new Date()): string {
  return `${now.getFullYear()}-${twoDigits(now.getMonth() + 1)}-${twoDigits(now.getDate())}`;
}

/** The label of the cycle holding `now`'s local date, for a start day. */
export function currentCycle(now: Date, startDay: number): string {
  return cycleLabel(todayIso(now), startDay);
}

/**
 * The cycle the dashboard shows: the user's choice; else the current cycle
 * when it holds transactions; else the newest cycle that does; else the
 * current one, empty.
 */
export function shownCycle(chosen: string, cycles: readonly string[], current: string): string {
  if (chosen !== '') return chosen;
  if (cycles.includes(current)) return current;
  return cycles[0] ?? current;
}
