import { DEFAULT_CONFIG, cycleStartDay, type BudgetConfig, type Transaction } from '../domain';

export const DOCUMENT_VERSION = 1;

/** Transactions a fresh document starts with, and what a reset puts back. */
export const SEED_TRANSACTIONS: readonly Transaction[] = [];

/** The persisted whole: one record in the local database, one backup file. */
export interface BudgetDocument {
  version: number;
  transactions: Transaction[];
  config: BudgetConfig;
  importedHashes: string[];
}

/**
 * Deep copy of JSON-shaped data: lists element by element, records key by
 * key in their order; everything else is taken as it is.
 */
export function snapshot<T>(value: T): T {
  if (Array.isArray(value)) return value.map(snapshot) as T;
  if (value !== null && typeof value === 'object') {
    // fromEntries defines every key as a member: a restored "__proto__" stays one.
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, snapshot(item)])) as T;
  }
  return value;
}

export function freshDocument(): BudgetDocument {
  return {
    version: DOCUMENT_VERSION,
    transactions: [...SEED_TRANSACTIONS],
    config: snapshot(DEFAULT_CONFIG),
    importedHashes: [],
  };
}

/**
 * The config without a start day that is not an integer from 1 to 28 (it
 * reads as 27 anyway); tells whether one was dropped.
 */
export function withUsableStartDay(config: BudgetConfig): { config: BudgetConfig; dropped: boolean } {
  const usable = !Object.hasOwn(config, 'jourDebutCycle') || cycleStartDay(config) === config.jourDebutCycle;
  if (usable) return { config, dropped: false };
  const kept = Object.entries(config).filter(([key]) => key !== 'jourDebutCycle');
  return { config: Object.fromEntries(kept) as unknown as BudgetConfig, dropped: true };
}
