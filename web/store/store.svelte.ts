import {
  DEFAULT_CONFIG,
  DEFAULT_CYCLE_START_DAY,
  isRecord,
  operationCount,
  relabelCycles,
  type BudgetConfig,
  type Transaction,
} from '../domain';
import { platform } from '../platform';
import { parseDocument, serializeDocument } from './backup';
import type { LocalDatabase } from './database';
import type { RestorePoint, RestorePointArchive } from './restore-points';
import {
  DOCUMENT_VERSION,
  SEED_TRANSACTIONS,
  freshDocument,
  readState,
  deepCopy,
  type BudgetDocument,
  type DocumentState,
} from './document';
import { usableFirstPaint, type FirstPaint } from './first-paint';
import { newId } from './ids';
import { readLegacyStorage } from './legacy';

const SAVE_DELAY_MS = 250;

/** Steps kept for undo while the page runs; each holds only references to a former state. */
export const UNDO_STEPS = 50;

/** What an import hands over per statement row. */
export type CommitRow = Omit<Transaction, 'id'> & { hash: string };

/** Inclusive bounds, compared as ISO date texts. */
export interface DateRange {
  first: string;
  last: string;
}

// A backend without a first-paint record starts from the document.
type Backend = Pick<LocalDatabase, 'load' | 'save'> & Partial<Pick<LocalDatabase, 'loadFirstPaint'>>;
type Archive = Pick<RestorePointArchive, 'keepDocument' | 'list' | 'read'>;

export type { DocumentState } from './document';

/** What a change was, for the notice that offers to undo it. */
export interface Change {
  label: string;
  /** Data were lost by it: the page offers "Annuler" at once. */
  destructive: boolean;
}

/** Told of every change, after it: the states before and after, and whether sync brought it. */
export type StoreObserver = (before: DocumentState, after: DocumentState, fromSync: boolean) => void;

interface Step {
  state: DocumentState;
  change: Change;
}

type NewTransaction = Omit<Transaction, 'id'> & { id?: string };

/** What a restore tells beyond success. */
export interface RestoreReport {
  /** The backup's cycle start day was not an integer from 1 to 28: 27 is used. */
  startDayReset: boolean;
}

/** The config keys that keep the user's answers to import questions. */
export type ImportAnswerKind = 'etatsReleve' | 'ordreDatesQif' | 'correspondancesCsv';

/**
 * The page's data while it runs. Every operation replaces the value it changes
 * as a whole and goes through `#change`, which keeps the former state for undo
 * and schedules one write of the whole document, 250 ms after the last change.
 */
export class BudgetStore {
  #transactions = $state.raw<Transaction[]>([]);
  #config = $state.raw<BudgetConfig>(deepCopy(DEFAULT_CONFIG));
  #importedHashes = $state.raw<string[]>([]);
  #ready = $state(false);
  #firstPaint = $state.raw<FirstPaint | undefined>(undefined);
  #readFailed = $state(false);
  // From the start of `init` until a read succeeds: a write now would go over a document not read.
  #unread = false;
  #saveFailed = $state(false);
  #undoSteps = $state.raw<Step[]>([]);
  #redoSteps = $state.raw<Step[]>([]);
  #lastChange = $state.raw<Change | null>(null);
  #restorePoints = $state.raw<RestorePoint[]>([]);
  #backend: Backend;
  #archive: Archive;
  #pendingSave: ReturnType<typeof setTimeout> | undefined;
  #writes = 0;
  #lastWrite: Promise<void> = Promise.resolve();
  #observers = new Set<StoreObserver>();
  #fromSync = false;

  constructor(backend: Backend, archive: Archive) {
    this.#backend = backend;
    this.#archive = archive;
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

  /** True once the document is read; nothing changes it before. */
  get ready(): boolean {
    return this.#ready;
  }

  /**
   * True when the stored document could not be read: the store stays empty,
   * refuses every change and writes nothing until `retry` reads it.
   */
  get readFailed(): boolean {
    return this.#readFailed;
  }

  /** The dashboard's figures as last saved, while the document is being read; then undefined. */
  get firstPaint(): FirstPaint | undefined {
    return this.#firstPaint;
  }

  /** True while the most recent write of the document failed. */
  get saveFailed(): boolean {
    return this.#saveFailed;
  }

  get canUndo(): boolean {
    return this.#undoSteps.length > 0;
  }

  get canRedo(): boolean {
    return this.#redoSteps.length > 0;
  }

  /** The change made last, until it is undone or redone; a new object for each change. */
  get lastChange(): Change | null {
    return this.#lastChange;
  }

  /** As last listed by `loadRestorePoints`, newest first. */
  get restorePoints(): readonly RestorePoint[] {
    return this.#restorePoints;
  }

  get importedSet(): Set<string> {
    return new Set(this.#importedHashes);
  }

  async init(): Promise<void> {
    this.#unread = true;
    // Asked first, so that its small read is answered before the document's.
    void this.#backend.loadFirstPaint?.().then(
      (stored) => {
        if (!this.#ready && !this.#readFailed) this.#firstPaint = usableFirstPaint(stored, platform.now());
      },
      () => {},
    );
    await this.#read();
  }

  /** Reads the document again after a failed read; otherwise does nothing. */
  async retry(): Promise<void> {
    if (!this.#readFailed) return;
    this.#readFailed = false;
    await this.#read();
  }

  async #read(): Promise<void> {
    let document: BudgetDocument | undefined;
    try {
      document = await this.#backend.load();
    } catch (error) {
      // The record may still be there, unreadable to this version: nothing is written until it is read.
      console.error('Lecture des données impossible', error);
      this.#firstPaint = undefined;
      this.#readFailed = true;
      return;
    }
    if (!document) {
      document = readLegacyStorage() ?? freshDocument();
      await this.#backend.save(document).catch(() => {});
    }
    this.#set(readState(document).state);
    this.#ready = true;
    this.#unread = false;
    this.#firstPaint = undefined;
  }

  add(record: NewTransaction): void {
    this.#change({ transactions: [{ ...record, id: newId() }, ...this.#transactions] }, {
      label: 'Opération ajoutée',
      destructive: false,
    });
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
    this.#change({ transactions: next }, { label: operationCount(changed, 'modifiée'), destructive: false });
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
    this.#change({ transactions: next }, removedChange(removed));
    return removed;
  }

  /** The target share of each basket, in percent of income. */
  setTargets(cibles: Record<string, number>): void {
    this.#change({ config: { ...this.#config, cibles } }, { label: 'Cibles modifiées', destructive: false });
  }

  /**
   * Sets the day cycles start on (an integer from 1 to 28) and relabels every
   * dated record for it, in one change and one write. 27 is kept by leaving
   * the key out, so that a default document's backup stays as it was.
   */
  setCycleStartDay(day: number): void {
    if (!Number.isInteger(day) || day < 1 || day > 28) throw new RangeError(`Jour de début de cycle invalide : ${day}`);
    const config: BudgetConfig = { ...this.#config, jourDebutCycle: day };
    if (day === DEFAULT_CYCLE_START_DAY) delete config.jourDebutCycle;
    this.#change(
      { config, transactions: relabelCycles(this.#transactions, day) },
      { label: 'Cycles recalculés', destructive: false },
    );
  }

  /** Adds answers to import questions to those kept under `kind`, replacing any given before for the same keys. */
  recordImportAnswers<K extends ImportAnswerKind>(kind: K, answers: NonNullable<BudgetConfig[K]>): void {
    const kept = isRecord(this.#config[kind]) ? this.#config[kind] : {};
    // Keys are file texts: defined as members, so that none can reach the prototype.
    const merged = Object.fromEntries([...Object.entries(kept as object), ...Object.entries(answers)]);
    this.#change({ config: { ...this.#config, [kind]: merged } }, { label: 'Réponse d’import enregistrée', destructive: false });
  }

  resetToSeed(): void {
    this.#change(
      { transactions: [...SEED_TRANSACTIONS], importedHashes: [] },
      removedChange(this.#transactions.length),
    );
  }

  commitImport(rows: readonly CommitRow[], range?: DateRange): void {
    const kept = range ? this.#transactions.filter((t) => !inRange(t.date, range)) : this.#transactions;
    const added = rows.map((row) => ({
      id: newId(),
      date: row.date,
      cycle: row.cycle,
      description: row.description,
      montant: row.montant,
      panier: row.panier,
      sousCategorie: row.sousCategorie,
    }));
    this.#change(
      {
        transactions: [...added, ...kept],
        // A set keeps each hash at its first place.
        importedHashes: [...new Set([...this.#importedHashes, ...rows.map((r) => r.hash)])],
      },
      range
        ? { label: 'Période remplacée par l’import', destructive: true }
        : { label: operationCount(added.length, 'importée'), destructive: false },
    );
  }

  /** The whole state as backup text. */
  exportJSON(): string {
    return serializeDocument(this.document());
  }

  /** Replaces the state by a backup's; on a bad text throws and changes nothing. */
  importJSON(text: string): RestoreReport {
    return this.restore(parseDocument(text));
  }

  /** Replaces the state by a read backup's. */
  restore(document: BudgetDocument): RestoreReport {
    const { state, startDayReset } = readState(document);
    this.#change(state, { label: 'Sauvegarde restaurée', destructive: true });
    return { startDayReset };
  }

  /** Calls `observer` after every change from now on; returns what stops it. */
  observe(observer: StoreObserver): () => void {
    this.#observers.add(observer);
    return () => this.#observers.delete(observer);
  }

  /** Applies what sync brought as one change (one write, one undo step); observers learn it came from sync. */
  applySynced(next: Partial<DocumentState>, change: Change): void {
    this.#fromSync = true;
    try {
      this.#change(next, change);
    } finally {
      this.#fromSync = false;
    }
  }

  /**
   * Gives a fresh id to every record without one of its own (restored ids may
   * be missing or shared), which sync needs to key records. Part of the change
   * that brought them: no undo step of its own.
   */
  giveUniqueIds(): void {
    this.#refuseUnread();
    const seen = new Set<string>();
    let changed = false;
    const next = this.#transactions.map((t) => {
      if (typeof t.id === 'string' && t.id !== '' && !seen.has(t.id)) {
        seen.add(t.id);
        return t;
      }
      changed = true;
      return { ...t, id: newId() };
    });
    if (!changed) return;
    this.#set({ ...this.#state(), transactions: next });
    this.#scheduleSave();
  }

  /** Goes back to the state before the last change, and saves it. */
  undo(): void {
    const step = this.#undoSteps.at(-1);
    if (!step) return;
    this.#undoSteps = this.#undoSteps.slice(0, -1);
    this.#redoSteps = [...this.#redoSteps, { state: this.#state(), change: step.change }];
    this.#lastChange = null;
    this.#set(step.state);
    this.#scheduleSave();
  }

  /** Makes the last undone change again, and saves it. */
  redo(): void {
    const step = this.#redoSteps.at(-1);
    if (!step) return;
    this.#redoSteps = this.#redoSteps.slice(0, -1);
    this.#undoSteps = [...this.#undoSteps, { state: this.#state(), change: step.change }];
    this.#lastChange = null;
    this.#set(step.state);
    this.#scheduleSave();
  }

  /**
   * Keeps the whole document as it stands as a restore point, for a
   * destructive change about to be made; `cause` is what the list shows
   * ("avant restauration"). Rejects when it could not be written (quota):
   * the document is left as it is and the caller decides whether to go on.
   */
  async keepRestorePoint(cause: string): Promise<void> {
    this.#refuseUnread();
    const facts = { takenAt: platform.now().getTime(), cause, count: this.#transactions.length };
    // The state's own parts: they are never changed in place, so nothing is copied first.
    await this.#archive.keepDocument({ version: DOCUMENT_VERSION, ...this.#state() }, facts);
    await this.loadRestorePoints();
  }

  /** Reads the list of restore points again; on failure keeps the last one and rejects. */
  async loadRestorePoints(): Promise<void> {
    this.#restorePoints = await this.#archive.list();
  }

  /** A restore point's document; throws when it is unreadable. */
  async readRestorePoint(id: number): Promise<BudgetDocument> {
    return parseDocument(await this.#archive.read(id));
  }

  /** Replaces the state by a restore point's document, read by `readRestorePoint`. */
  applyRestorePoint(document: BudgetDocument): void {
    this.#change(readState(document).state, { label: 'Point de restauration rétabli', destructive: true });
  }

  /** The document as it stands now, sharing nothing with the state. */
  document(): BudgetDocument {
    return {
      version: DOCUMENT_VERSION,
      transactions: deepCopy(this.#transactions),
      config: deepCopy(this.#config),
      importedHashes: deepCopy(this.#importedHashes),
    };
  }

  /** Starts a pending save at once; settles when every write begun so far has. */
  flush(): Promise<void> {
    if (this.#pendingSave !== undefined) this.#saveNow();
    return this.#lastWrite;
  }

  /**
   * The one way a loaded document changes: keeps the state before as an undo
   * step (the oldest past UNDO_STEPS dropped), forgets the redo steps, and
   * schedules the save. Every mutating method goes through here, so none can
   * forget undo; parts left out of `next` stay as they are.
   */
  #change(next: Partial<DocumentState>, change: Change): void {
    this.#refuseUnread();
    this.#undoSteps = [...this.#undoSteps.slice(1 - UNDO_STEPS), { state: this.#state(), change }];
    this.#redoSteps = [];
    this.#lastChange = change;
    this.#set({ ...this.#state(), ...next });
    this.#scheduleSave();
  }

  #refuseUnread(): void {
    if (this.#unread) throw new Error('Le document n’est pas chargé');
  }

  #state(): DocumentState {
    return { transactions: this.#transactions, config: this.#config, importedHashes: this.#importedHashes };
  }

  #set(state: DocumentState): void {
    const before = this.#state();
    this.#transactions = state.transactions;
    this.#config = state.config;
    this.#importedHashes = state.importedHashes;
    for (const observer of this.#observers) observer(before, state, this.#fromSync);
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
    this.#lastWrite = this.#startWrite().then(
      () => {
        if (attempt === this.#writes) this.#saveFailed = false;
      },
      (error: unknown) => {
        console.error('Sauvegarde échouée', error);
        if (attempt === this.#writes) this.#saveFailed = true;
      },
    );
  }

  // Whatever fails, even before the write begins, must reach the save-failure notice.
  // The state's own parts, uncopied: they are never changed in place, and a
  // copy of every record would hold the page as long as the write's own clone.
  #startWrite(): Promise<void> {
    try {
      return this.#backend.save({ version: DOCUMENT_VERSION, ...this.#state() });
    } catch (error) {
      return Promise.reject(error);
    }
  }
}

// Only a date text inside the period is replaced: a restored record without one stays.
function inRange(date: unknown, range: DateRange): boolean {
  return typeof date === 'string' && date >= range.first && date <= range.last;
}

function removedChange(count: number): Change {
  return { label: operationCount(count, 'supprimée'), destructive: true };
}
