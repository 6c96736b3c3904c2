import type { BudgetConfig, Transaction } from '../domain';
import { atOnce, leadingParts } from '../slices';

/** The document's three parts, as the store holds them. */
export interface DocumentParts {
  transactions: readonly Transaction[];
  config: BudgetConfig;
  importedHashes: readonly string[];
}

/** What changed between two states, record by record: the unit sync carries. */
export interface RecordChanges {
  /** Whole records, new or changed. */
  put: Transaction[];
  /** Ids of removed records. */
  remove: string[];
  /** The whole config, when any key changed. */
  config?: BudgetConfig;
  /** Hashes added; the set only grows across devices. */
  hashes?: string[];
}

/** Records per message between the page and the sync worker: each copy stays short on the page's thread. */
export const RECORDS_PER_MESSAGE = 2000;
/** Hashes per message: a hash is a short text, a few of them copy as fast as a record. */
export const HASHES_PER_MESSAGE = 5000;

/** The leading part of a long list, sent ahead of the message that completes it. */
export type ChangesPart = { records: Transaction[] } | { hashes: string[] };

/**
 * `changes` with their long lists cut: the parts to send ahead, each a short
 * copy for the thread that sends and the one that receives, and the message
 * itself with what is left.
 */
export function cutChanges(changes: RecordChanges): { ahead: ChangesPart[]; rest: RecordChanges } {
  const [records, put] = leadingParts(changes.put, RECORDS_PER_MESSAGE);
  const [hashes, added] = leadingParts(changes.hashes ?? [], HASHES_PER_MESSAGE);
  const ahead: ChangesPart[] = [...records.map((part) => ({ records: part })), ...hashes.map((part) => ({ hashes: part }))];
  return { ahead, rest: { ...changes, put, ...(changes.hashes ? { hashes: added } : {}) } };
}

/** The parts received ahead of the message that completes them. */
export class PartsAhead {
  #records: Transaction[] = [];
  #hashes: string[] = [];

  add(part: ChangesPart): void {
    if ('records' in part) this.#records.push(...part.records);
    else this.#hashes.push(...part.hashes);
  }

  /** `changes` with the parts received before them, which are then forgotten. */
  complete(changes: RecordChanges): RecordChanges {
    const [records, hashes] = [this.#records, this.#hashes];
    [this.#records, this.#hashes] = [[], []];
    const put = records.length > 0 ? [...records, ...changes.put] : changes.put;
    if (hashes.length === 0) return { ...changes, put };
    return { ...changes, put, hashes: [...hashes, ...(changes.hashes ?? [])] };
  }
}

/** Kept by each device for itself: which budget its folder holds. */
export const DEVICE_CONFIG_KEY = 'idBudgetSync';

const FIELD_ORDER = ['id', 'date', 'cycle', 'description', 'montant', 'panier', 'sousCategorie'];

/**
 * The changes from `before` to `after`. The store replaces what it changes,
 * never changing a record in place, so a record not found by identity in
 * `before` is new or changed.
 */
export function diffParts(before: DocumentParts, after: DocumentParts): RecordChanges {
  const changes: RecordChanges = { put: [], remove: [] };
  if (before.transactions !== after.transactions) {
    const kept = new Set(before.transactions);
    const ids = new Set(after.transactions.map((t) => t.id));
    changes.put = after.transactions.filter((t) => !kept.has(t));
    changes.remove = [...new Set(before.transactions.map((t) => t.id).filter((id) => !ids.has(id)))];
  }
  if (before.config !== after.config) changes.config = after.config;
  if (before.importedHashes !== after.importedHashes) {
    const known = new Set(before.importedHashes);
    changes.hashes = after.importedHashes.filter((hash) => !known.has(hash));
  }
  return changes;
}

/** True when every record has an id of its own: sync keys records by it. */
export function idsAreUnique(transactions: readonly Transaction[]): boolean {
  const seen = new Set<unknown>();
  for (const t of transactions) {
    if (typeof t.id !== 'string' || t.id === '' || seen.has(t.id)) return false;
    seen.add(t.id);
  }
  return true;
}

/**
 * `changes` applied to `parts`. A changed record keeps its place; a new one
 * goes before the first record of an earlier date (the list runs newest
 * first), so a peer's entries land among their days. The device's own
 * budget id is kept.
 */
export function applyChanges(parts: DocumentParts, changes: RecordChanges): DocumentParts {
  return atOnce(applyingChanges(parts, changes));
}

// Records between two points where the work may pause.
const STRIDE = 512;

/**
 * `applyChanges` as steps that pause every few hundred records, so that a
 * large merge can run a slice per task and never hold the page's thread long.
 */
export function* applyingChanges(parts: DocumentParts, changes: RecordChanges): Generator<void, DocumentParts> {
  const byId = new Map<unknown, Transaction>();
  // Only the records already here can be replaced: a new device's list is empty.
  if (parts.transactions.length > 0) {
    for (let i = 0; i < changes.put.length; i++) {
      byId.set(changes.put[i]!.id, changes.put[i]!);
      if (i % STRIDE === 0) yield;
    }
  }
  const removed = new Set(changes.remove);
  const placed = new Set<unknown>();
  const kept: Transaction[] = [];
  for (let i = 0; i < parts.transactions.length; i++) {
    const t = parts.transactions[i]!;
    if (i % STRIDE === 0) yield;
    if (removed.has(t.id)) continue;
    const remote = byId.get(t.id);
    if (remote && !placed.has(t.id)) {
      placed.add(t.id);
      kept.push(sameOrder(t, remote));
    } else kept.push(t);
  }
  const added: Transaction[] = [];
  for (let i = 0; i < changes.put.length; i++) {
    const t = changes.put[i]!;
    if (i % STRIDE === 0) yield;
    if (!placed.has(t.id) && !removed.has(t.id)) added.push(sameOrder(undefined, t));
  }
  const transactions = added.length > 0 ? yield* mergeByDate(kept, added) : kept;
  let config = parts.config;
  if (changes.config) {
    config = { ...changes.config };
    delete config[DEVICE_CONFIG_KEY];
    if (parts.config[DEVICE_CONFIG_KEY] !== undefined) config[DEVICE_CONFIG_KEY] = parts.config[DEVICE_CONFIG_KEY];
  }
  const importedHashes = changes.hashes?.length ? yield* withHashes(parts.importedHashes, changes.hashes) : parts.importedHashes;
  const unchanged = transactions.length === parts.transactions.length && transactions.every((t, i) => t === parts.transactions[i]);
  return { transactions: unchanged ? parts.transactions : transactions, config, importedHashes };
}

// A changed record keeps its key order (the backup's text stays stable); a new one takes the usual order.
function sameOrder(existing: Transaction | undefined, remote: Transaction): Transaction {
  const order = existing ? Object.keys(existing) : FIELD_ORDER;
  if (inOrder(remote, order)) return remote;
  const entries = order.filter((key) => Object.hasOwn(remote, key)).map((key) => [key, remote[key as keyof Transaction]]);
  for (const [key, value] of Object.entries(remote)) if (!order.includes(key)) entries.push([key, value]);
  return Object.fromEntries(entries) as Transaction;
}

// Peers write records in the usual order, so most arrive as they should stay.
// Walked rather than listed: a list of keys per record made garbage the size of the whole list.
function inOrder(record: Transaction, order: readonly string[]): boolean {
  let i = 0;
  for (const key in record) if (key !== order[i++]) return false;
  return i === order.length;
}

// One pass: `added`, newest first, goes in before the first kept record of an earlier date.
function* mergeByDate(kept: Transaction[], added: Transaction[]): Generator<void, Transaction[]> {
  const sorted = isNewestFirst(added) ? added : newestFirst(added);
  // A new device's list: nothing to merge with.
  if (kept.length === 0) return sorted;
  yield;
  const out: Transaction[] = [];
  let next = 0;
  for (let i = 0; i < kept.length; i++) {
    const t = kept[i]!;
    if (i % STRIDE === 0) yield;
    const date = typeof t.date === 'string' ? t.date : null;
    while (date !== null && next < sorted.length && dateOf(sorted[next]!) > date) out.push(sorted[next++]!);
    out.push(t);
  }
  for (; next < sorted.length; next++) {
    if (next % STRIDE === 0) yield;
    out.push(sorted[next]!);
  }
  return out;
}

// The set only grows: each hash not known yet is added once, in its order; the same list when none is new.
function* withHashes(known: readonly string[], added: readonly string[]): Generator<void, readonly string[]> {
  const seen = new Set<string>();
  for (let i = 0; i < known.length; i++) {
    if (i % STRIDE === 0) yield;
    seen.add(known[i]!);
  }
  const all = [...known];
  for (let i = 0; i < added.length; i++) {
    if (i % STRIDE === 0) yield;
    if (seen.has(added[i]!)) continue;
    seen.add(added[i]!);
    all.push(added[i]!);
  }
  return all.length === known.length ? known : all;
}

/**
 * The records by date, newest first, ties in their order: the order a peer's
 * records take in the list. The sync worker sends them so, which spares the
 * page's thread the sort.
 */
export function newestFirst(records: readonly Transaction[]): Transaction[] {
  // ISO dates order as plain texts; a locale's collation is far slower and adds nothing.
  const dates = records.map(dateOf);
  const places = records.map((_, i) => i);
  places.sort((a, b) => (dates[a]! < dates[b]! ? 1 : dates[a]! > dates[b]! ? -1 : a - b));
  return places.map((i) => records[i]!);
}

function isNewestFirst(records: readonly Transaction[]): boolean {
  for (let i = 1; i < records.length; i++) if (dateOf(records[i - 1]!) < dateOf(records[i]!)) return false;
  return true;
}

function dateOf(t: Transaction): string {
  return typeof t.date === 'string' ? t.date : '';
}
