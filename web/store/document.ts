import { DEFAULT_CONFIG, type BudgetConfig, type Transaction } from '../domain';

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
