import { DEFAULT_CONFIG, cycleStartDay, isRecord, type BudgetConfig, type Transaction } from '../domain';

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
 * key in their order; everything else is taken as it is. Works through its
 * own list rather than the call stack, so that any depth the database could
 * store is copied.
 */
export function deepCopy<T>(value: T): T {
  const holder: Record<string, unknown> = { value };
  const pending: [Record<string, unknown>, string][] = [[holder, 'value']];
  for (let next = pending.pop(); next; next = pending.pop()) {
    const [target, key] = next;
    const item = target[key];
    if (item === null || typeof item !== 'object') continue;
    // fromEntries defines every key as a member: a restored "__proto__" stays one,
    // and assigning to it below writes that member.
    const copy = (
      Array.isArray(item) ? item.slice() : Object.fromEntries(Object.entries(item))
    ) as Record<string, unknown>;
    target[key] = copy;
    for (const member of Object.keys(copy)) pending.push([copy, member]);
  }
  return holder.value as T;
}

/** The document's parts as the store holds them; each is replaced as a whole, never changed in place. */
export interface DocumentState {
  transactions: Transaction[];
  config: BudgetConfig;
  importedHashes: string[];
}

/**
 * The stored record as a document, or undefined when none was ever written.
 * Throws on a record this version cannot read, damaged or written by a newer
 * version: the store must then never write over it.
 */
export function storedDocument(value: unknown): BudgetDocument | undefined {
  if (value === undefined) return undefined;
  if (!isRecord(value) || !Array.isArray(value.transactions)) throw new Error('Document enregistré endommagé');
  const { version } = value;
  // Only a record written before versions were kept lacks one.
  if (version !== undefined && !(typeof version === 'number' && version <= DOCUMENT_VERSION)) {
    throw new Error(`Document enregistré d’une version inconnue : ${String(version)}`);
  }
  return value as unknown as BudgetDocument;
}

export function freshDocument(): BudgetDocument {
  return {
    version: DOCUMENT_VERSION,
    transactions: [...SEED_TRANSACTIONS],
    config: deepCopy(DEFAULT_CONFIG),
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

/**
 * A loaded or restored document as a state: lists and records come from
 * JSON, anything else in their place is dropped, and so is a start day that
 * is not 1 to 28 (reported, so a restore can say 27 is used).
 */
export function readState(document: Partial<BudgetDocument>): { state: DocumentState; startDayReset: boolean } {
  const { config, dropped } = isRecord(document.config)
    ? withUsableStartDay(document.config as BudgetConfig)
    : { config: deepCopy(DEFAULT_CONFIG), dropped: false };
  const transactions = Array.isArray(document.transactions)
    ? document.transactions.filter((t): t is Transaction => isRecord(t))
    : [];
  const importedHashes = Array.isArray(document.importedHashes) ? document.importedHashes : [];
  return { state: { transactions, config, importedHashes }, startDayReset: dropped };
}
