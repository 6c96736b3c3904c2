import {
  currentCycle,
  cycleStartDay,
  listCycles,
  shownCycle,
  summarizeCycle,
  type BudgetConfig,
  type CycleSummary,
} from '../domain';
import { readState, type BudgetDocument } from './document';

const FIRST_PAINT_VERSION = 1;

/**
 * What the dashboard shows on its automatic choice, kept beside the document
 * and written with it, so that a start can paint it before the whole document
 * is read. Only good for the cycle it was computed in.
 */
export interface FirstPaint {
  version: number;
  /** The cycle current when it was written. */
  current: string;
  shown: string;
  cycles: string[];
  config: BudgetConfig;
  summary: CycleSummary;
}

export function firstPaintOf(document: BudgetDocument, now: Date): FirstPaint {
  const { transactions, config } = readState(document).state;
  const cycles = listCycles(transactions);
  const current = currentCycle(now, cycleStartDay(config));
  const shown = shownCycle('', cycles, current);
  const summary = summarizeCycle(transactions, shown, config);
  return { version: FIRST_PAINT_VERSION, current, shown, cycles, config, summary };
}

/** The stored record when it was written in today's cycle by this version; else undefined. */
export function usableFirstPaint(stored: unknown, now: Date): FirstPaint | undefined {
  const record = stored as Partial<FirstPaint> | undefined;
  const summary = record?.summary;
  const whole =
    record?.version === FIRST_PAINT_VERSION &&
    typeof record.config === 'object' &&
    typeof record.shown === 'string' &&
    Array.isArray(record.cycles) &&
    Array.isArray(summary?.budget) &&
    Array.isArray(summary.topSousCategories);
  if (!whole) return undefined;
  const current = currentCycle(now, cycleStartDay(record.config));
  return record.current === current ? (record as FirstPaint) : undefined;
}
