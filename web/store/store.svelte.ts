import { DEFAULT_CONFIG, type BudgetConfig, type Transaction } from '../domain';
import { platform } from '../platform';
import { parseDocument, serializeDocument } from './backup';
import type { LocalDatabase } from './database';
import {
  DOCUMENT_VERSION,
  SEED_TRANSACTIONS,
  freshDocument,
  snapshot,
  type BudgetDocument,
} from './document';
import { newId } from './ids';
import { readLegacyStorage } from './legacy';

const SAVE_DELAY_MS = 250;

/** What an import hands over per statement row. */
export type CommitRow = Omit<Transaction, 'id'> & { hash: string };

/** Inclusive bounds, compared as ISO date texts. */
export interface DateRange {
  first: string;
  last: string;
}

type Backend = Pick<LocalDatabase, 'load' | 'save'>;

type NewTransaction = Omit<Transaction, 'id'> & { id?: string };

/**
 * The page's data while it runs. Every operation replaces the value it changes
 * as a whole and schedules one write of the whole document, 250 ms after the
 * last change.
 */
export class BudgetStore {
  #transactions = $state.raw<Transaction[]>([]);
  #config = $state.raw<BudgetConfig>(snapshot(DEFAULT_CONFIG));
  #importedHashes = $state.raw<string[]>([]);
  #ready = $state(false);
  #saveFailed = $state(false);
  #backend: Backend;
  #pendingSave: ReturnType<typeof setTimeout> | undefined;
  #writes = 0;
  #lastWrite: Promise<void> = Promise.resolve();

  constructor(backend: Backend) {
    this.#backend = backend;
  }

  get transactions(): readonly Transaction[] {
    return this.#transactions;
  }

  get config(): BudgetConfig {
    return this.#config;
  }

  get importedHashes(): readonly string[] {
    return this.#importedHashes;
  }

  get ready(): boolean {
    return this.#ready;
  }

  /** True while the most recent write of the document failed. */
  get saveFailed(): boolean {
    return this.#saveFailed;
  }

  get importedSet(): Set<string> {
    return new Set(this.#importedHashes);
  }

  async init(): Promise<void> {
    let document: BudgetDocument | undefined;
    let readFailed = false;
    try {
      document = await this.#backend.load();
    } catch {
      readFailed = true;
    }
    if (!document) {
      document = readLegacyStorage() ?? freshDocument();
      // A record that could not be read may still exist: never write over it unasked.
      if (!readFailed) await this.#backend.save(document).catch(() => {});
    }
    this.#fill(document);
    this.#ready = true;
  }

  /** Takes a loaded or restored document as the state, without saving. */
  #fill(document: Partial<BudgetDocument>): void {
    this.#transactions = Array.isArray(document.transactions)
      ? document.transactions.filter((t): t is Transaction => isRecord(t))
      : [];
    this.#config = isRecord(document.config)
      ? (document.config as BudgetConfig)
      : snapshot(DEFAULT_CONFIG);
    this.#importedHashes = Array.isArray(document.importedHashes) ? document.importedHashes : [];
  }

  add(record: NewTransaction): void {
    this.#transactions = [{ ...record, id: newId() }, ...this.#transactions];
    this.#scheduleSave();
  }

  remove(id: string): void {
    this.#transactions = this.#transactions.filter((t) => t.id !== id);
    this.#scheduleSave();
  }

  /**
   * Changes the fields of each listed record, keeping its place and id. Records
   * are told apart by identity (restored ids may be missing or shared); one no
   * longer in the list, removed or replaced by a restore meanwhile, is left out.
   * Returns how many were changed.
   */
  updateMany(records: readonly Transaction[], patch: Partial<Transaction>): number {
    const targets = new Set(records);
    let changed = 0;
    const next = this.#transactions.map((t) => {
      if (!targets.has(t)) return t;
      changed += 1;
      return { ...t, ...patch };
    });
    if (changed === 0) return 0;
    this.#transactions = next;
    this.#scheduleSave();
    return changed;
  }

  /** `updateMany` for one record: false when it is no longer in the list. */
  update(record: Transaction, fields: Partial<Transaction>): boolean {
    return this.updateMany([record], fields) === 1;
  }

  /** Removes exactly these records, by identity; returns how many were removed. */
  removeMany(records: readonly Transaction[]): number {
    const targets = new Set(records);
    const next = this.#transactions.filter((t) => !targets.has(t));
    const removed = this.#transactions.length - next.length;
    if (removed === 0) return 0;
    this.#transactions = next;
    this.#scheduleSave();
    return removed;
  }

  setCibles(cibles: Record<string, number>): void {
    this.#config = { ...this.#config, cibles };
    this.#scheduleSave();
  }

  replaceAll(list: Transaction[]): void {
    this.#transactions = list;
    this.#scheduleSave();
  }

  resetToSeed(): void {
    this.#transactions = [...SEED_TRANSACTIONS];
    this.#importedHashes = [];
    this.#scheduleSave();
  }

  commitImport(rows: readonly CommitRow[], range?: DateRange): void {
    const kept = range
      ? this.#transactions.filter((t) => t.date < range.first || t.date > range.last)
      : this.#transactions;
    const added = rows.map((row) => ({
      id: newId(),
      date: row.date,
      cycle: row.cycle,
      description: row.description,
      montant: row.montant,
      panier: row.panier,
      sousCategorie: row.sousCategorie,
    }));
    this.#transactions = [...added, ...kept];
    // A set keeps each hash at its first place.
    this.#importedHashes = [...new Set([...this.#importedHashes, ...rows.map((r) => r.hash)])];
    this.#scheduleSave();
  }

  /** The whole state as backup text. */
  exportJSON(): string {
    return serializeDocument(this.document());
  }

  /** Replaces the state by a backup's; on a bad text throws and changes nothing. */
  importJSON(text: string): void {
    this.#fill(parseDocument(text));
    this.#scheduleSave();
  }

  /** The document as it stands now, sharing nothing with the state. */
  document(): BudgetDocument {
    return {
      version: DOCUMENT_VERSION,
      transactions: snapshot(this.#transactions),
      config: snapshot(this.#config),
      importedHashes: snapshot(this.#importedHashes),
    };
  }

  /** Starts a pending save at once; settles when every write begun so far has. */
  flush(): Promise<void> {
    if (this.#pendingSave !== undefined) this.#saveNow();
    return this.#lastWrite;
  }

  #scheduleSave(): void {
    if (this.#pendingSave !== undefined) platform.clearTimeout(this.#pendingSave);
    this.#pendingSave = platform.setTimeout(() => this.#saveNow(), SAVE_DELAY_MS);
  }

  #saveNow(): void {
    platform.clearTimeout(this.#pendingSave!);
    this.#pendingSave = undefined;
    const attempt = ++this.#writes;
    // Writes commit in the order started, so only the latest one's outcome counts.
    this.#lastWrite = this.#backend.save(this.document()).then(
      () => {
        if (attempt === this.#writes) this.#saveFailed = false;
      },
      (error: unknown) => {
        console.error('Sauvegarde échouée', error);
        if (attempt === this.#writes) this.#saveFailed = true;
      },
    );
  }
}

// Lists and records come from stored or restored JSON; anything else in their place is dropped.
function isRecord(value: unknown): boolean {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}
