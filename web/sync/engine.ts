import * as Y from 'yjs';
import type { Transaction } from '../domain';
import { BridgeError, call, failureText, MAX_SEQUENCE, sequenceOf, updateName, type Bridge } from './bridge';
import type { DocumentParts, RecordChanges } from './changes';
import { open, seal, UnreadableFile } from './envelope';
import { RefusedUpdate, SyncedBudget } from './mapping';
import { deriveKey, type SyncKey } from './passphrase';
import { isUuid } from './uuid';

export const OTHER_BUDGET = 'Ce dossier contient un autre budget : la synchronisation est refusée.';
export const WRONG_PASSPHRASE = 'Phrase secrète incorrecte.';
export const FOLDER_NOT_CHOSEN = 'Ce dossier n’a pas été choisi dans l’application : choisissez-le avec « Choisir… ».';

/** Own files past this count are folded into one snapshot. */
export const COMPACT_AFTER = 16;

/** What the worker keeps of a budget between runs, in its own database. */
export interface SavedState {
  /** The whole document, encoded when it was last folded. */
  update: Uint8Array;
  /** The updates applied since, in order (absent in states kept before it existed). */
  tail?: Uint8Array[];
  sequence: number;
  /** Device → names of its files already applied. */
  applied: Record<string, string[]>;
  ownClients: number[];
  key: SyncKey | null;
}

export interface StateStore {
  load(budgetId: string): Promise<SavedState | undefined>;
  save(budgetId: string, state: SavedState): Promise<void>;
}

export interface OpenRequest {
  folder: string;
  device: string;
  /** The document's `idBudgetSync`, when it has one. */
  budgetId?: string;
  /** Given when sync is turned on with one; later runs use the kept key. */
  passphrase?: string;
  parts: DocumentParts;
}

export type OpenResult = { ok: true; budgetId: string; check: string | null } | { ok: false; message: string };

export interface SkippedFile {
  device: string;
  name: string;
  reason: string;
}

/** A record whose field two devices changed concurrently; the record as it now stands. */
export interface ConcurrentRecord {
  field: string;
  record: Transaction;
}

/** The files being read, each with its content or the failure; or why the listing failed. */
type Reading = { device: string; name: string; size: number; data: Promise<Uint8Array | { error: unknown }> }[] | string;

export type EngineEvent =
  | { type: 'remote'; changes: RecordChanges; concurrent: ConcurrentRecord[] }
  | { type: 'status'; at: number; skipped: SkippedFile[]; error: string | null };

const WRITE_DELAY_MS = 200;
/** The kept state is the whole document: written once things are quiet, not per file. */
const SAVE_DELAY_MS = 1000;

/**
 * One device's side of a synced budget, in the worker: the Yjs document, the
 * device's update files, and the files of every other device of the budget.
 * Operations on the folder run one at a time.
 */
export class SyncEngine {
  readonly #bridge: Bridge;
  readonly #states: StateStore;
  readonly #emit: (event: EngineEvent) => void;
  #budget: SyncedBudget | null = null;
  #budgetId = '';
  #device = '';
  #key: SyncKey | null = null;
  /** The sequence of the last file this device wrote, or tried to. */
  #sequence = 0;
  #applied = new Map<string, Set<string>>();
  #ownFiles = new Set<string>();
  #skipped = new Map<string, { file: SkippedFile; wrongKey: boolean }>();
  #outgoing: Uint8Array[] = [];
  /** The kept state: encoding the whole document per save cost seconds at 100,000 records. */
  #base: Uint8Array | null = null;
  #tail: Uint8Array[] = [];
  #error: string | null = null;
  #queue: Promise<unknown> = Promise.resolve();
  #writeTimer: ReturnType<typeof setTimeout> | undefined;
  #saveTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(bridge: Bridge, states: StateStore, emit: (event: EngineEvent) => void) {
    this.#bridge = bridge;
    this.#states = states;
    this.#emit = emit;
  }

  get budget(): SyncedBudget | null {
    return this.#budget;
  }

  /**
   * Opens the folder and joins its budget: a document that never synced
   * adopts the folder's only budget or starts one; a folder holding other
   * budgets only is refused, and so is a passphrase that opens none of its
   * sealed files. Then reads the others' files and writes what the device has.
   */
  open(request: OpenRequest): Promise<OpenResult> {
    return this.#serial(async () => {
      const budgets = await this.#openFolder(request);
      if (!budgets) return { ok: false, message: FOLDER_NOT_CHOSEN };
      const budgetId = chooseBudget(request.budgetId, budgets.filter(isUuid));
      if (!budgetId) {
        await call(this.#bridge, { op: 'close' });
        return { ok: false, message: OTHER_BUDGET };
      }
      this.#budgetId = budgetId;
      this.#device = request.device;
      const saved = await this.#states.load(budgetId);
      this.#key = request.passphrase ? await deriveKey(request.passphrase, budgetId) : (saved?.key ?? null);
      this.#startBudget(saved);
      // The peers' files are read by the host while the store's document goes in here.
      const reading = await this.#read();
      this.#reconcile(request.parts, saved !== undefined);
      // Read before writing: with a wrong passphrase this device must add nothing, not even its first update.
      await this.#pull(reading);
      if (this.#error === WRONG_PASSPHRASE) {
        clearTimeout(this.#saveTimer);
        this.#budget = null;
        await call(this.#bridge, { op: 'close' }).catch(() => {});
        return { ok: false, message: WRONG_PASSPHRASE };
      }
      await this.#writeOutgoing();
      return { ok: true, budgetId, check: this.#key ? hex(this.#key.check) : null };
    });
  }

  /** The folder's budgets, or null when the host refuses it: it opens only its default folder or one its chooser returned. */
  async #openFolder(request: OpenRequest): Promise<string[] | null> {
    try {
      return (await call<{ budgets: string[] }>(this.#bridge, { op: 'open', folder: request.folder, device: request.device })).budgets;
    } catch (error) {
      if (error instanceof BridgeError && error.code === 'refused') return null;
      throw error;
    }
  }

  /** This device's changes; written to its folder shortly after, together with any that follow. */
  local(changes: RecordChanges): void {
    this.#writeLocal(changes);
    if (this.#writeTimer === undefined) {
      this.#writeTimer = setTimeout(() => void this.flush(), WRITE_DELAY_MS);
    }
  }

  /** Writes pending changes now. */
  flush(): Promise<void> {
    clearTimeout(this.#writeTimer);
    this.#writeTimer = undefined;
    return this.#serial(() => this.#writeOutgoing());
  }

  /** Reads and applies every file not applied yet (the folder changed). */
  pull(): Promise<void> {
    return this.#serial(async () => this.#pull(await this.#read()));
  }

  /** Stops syncing: pending changes are written first. */
  async close(): Promise<void> {
    await this.flush();
    await this.#serial(async () => {
      await this.#save();
      await call(this.#bridge, { op: 'close' }).catch(() => {});
      this.#budget = null;
    });
  }

  #startBudget(saved: SavedState | undefined): void {
    this.#base = saved?.update ?? null;
    this.#tail = [...(saved?.tail ?? [])];
    this.#budget = new SyncedBudget(this.#keptDocument(), saved?.ownClients);
    this.#sequence = saved?.sequence ?? 0;
    this.#applied = new Map(Object.entries(saved?.applied ?? {}).map(([device, names]) => [device, new Set(names)]));
    this.#outgoing = [];
    this.#skipped.clear();
  }

  /** The document from the kept encoding and every update since, which together are always all of it. */
  #keptDocument(): Y.Doc {
    const doc = new Y.Doc();
    for (const update of [...(this.#base ? [this.#base] : []), ...this.#tail]) Y.applyUpdate(doc, update, 'saved');
    return doc;
  }

  #writeLocal(changes: RecordChanges): void {
    const update = this.#budget?.writeLocal(changes);
    if (!update) return;
    this.#outgoing.push(update);
    this.#tail.push(update);
  }

  /**
   * Brings the store's document in. The first time, all of it; later, what
   * the store has that the document lacks (the store wins on a field, as the
   * user last saw it) while records only the document has go back to the
   * store: a change the store had not saved yet is never taken for a deletion.
   */
  #reconcile(parts: DocumentParts, known: boolean): void {
    const budget = this.#budget!;
    if (!known) {
      this.#writeLocal({ put: [...parts.transactions], remove: [], config: parts.config, hashes: [...parts.importedHashes] });
      return;
    }
    const view = budget.parts();
    const stored = new Map(view.transactions.map((t) => [t.id, t]));
    const ids = new Set(parts.transactions.map((t) => t.id));
    const put = parts.transactions.filter((t) => JSON.stringify(stored.get(t.id)) !== JSON.stringify(sortedFields(t, stored.get(t.id))));
    const hashes = new Set(parts.importedHashes);
    this.#writeLocal({ put, remove: [], config: parts.config, hashes: [...parts.importedHashes] });
    const back = view.transactions.filter((t) => !ids.has(t.id));
    const missing = view.importedHashes.filter((h) => !hashes.has(h));
    if (back.length > 0 || missing.length > 0) {
      this.#emit({ type: 'remote', changes: { put: back, remove: [], hashes: missing }, concurrent: [] });
    }
  }

  async #writeOutgoing(): Promise<void> {
    if (!this.#budget || this.#outgoing.length === 0) return;
    // Kept until the passphrase is mended: a file this device wrote now would be unreadable to the others, or plain.
    if (this.#wrongKey()) {
      this.#error = WRONG_PASSPHRASE;
      this.#report();
      return;
    }
    const update = Y.mergeUpdates(this.#outgoing);
    const count = this.#outgoing.length;
    try {
      await this.#write(update);
      this.#outgoing.splice(0, count);
      if (this.#ownFiles.size > COMPACT_AFTER) await this.#compact();
      this.#error = null;
    } catch (error) {
      // Kept for the next attempt; local work goes on.
      this.#error = failureText(error);
    }
    this.#report();
    this.#scheduleSave();
  }

  async #write(update: Uint8Array): Promise<string> {
    const data = await seal(update, this.#budgetId, this.#key);
    // Taken even when the write fails: whatever sits at that name (a directory) must not block every later write.
    this.#sequence = this.#nextSequence();
    const name = updateName(this.#sequence);
    await call(this.#bridge, { op: 'write', budget: this.#budgetId, device: this.#device, name, data });
    this.#ownFiles.add(name);
    this.#markApplied(this.#device, name);
    return name;
  }

  /**
   * The sequence after this device's last, past the names already in its
   * folder (a state kept before a crash may lag behind), back to 1 past the
   * layout's bound. Never the names' highest: a peer can drop any name there.
   */
  #nextSequence(): number {
    const taken = new Set([...this.#ownFiles].map(sequenceOf));
    let next = this.#sequence;
    do next = next >= MAX_SEQUENCE ? 1 : next + 1;
    while (taken.has(next));
    return next;
  }

  // One snapshot of everything this device wrote replaces its files; a crash between leaves both, which is harmless.
  async #compact(): Promise<void> {
    const replaced = [...this.#ownFiles];
    const snapshot = await this.#write(this.#budget!.ownUpdate());
    for (const name of replaced) {
      await call(this.#bridge, { op: 'remove', budget: this.#budgetId, device: this.#device, name });
      this.#ownFiles.delete(name);
    }
    this.#ownFiles = new Set([snapshot]);
  }

  /** Lists the budget's files and starts reading, all at once, those not applied or skipped yet. */
  async #read(): Promise<Reading> {
    if (!this.#budget) return [];
    try {
      const { files } = await call<{ files: { device: string; name: string; size: number }[] }>(this.#bridge, {
        op: 'list',
        budget: this.#budgetId,
      });
      this.#noteListing(files);
      return files
        .filter((file) => !this.#isApplied(file.device, file.name) && !this.#skipped.has(skipKey(file)))
        .map((file) => {
          const request = { op: 'read', budget: this.#budgetId, device: file.device, name: file.name };
          // Settled now, awaited in turn: a failed read must not go unhandled while others are applied.
          const data = call<{ data: Uint8Array }>(this.#bridge, request).then(({ data }) => data, (error: unknown) => ({ error }));
          return { ...file, data };
        });
    } catch (error) {
      return failureText(error);
    }
  }

  async #pull(reading: Reading): Promise<void> {
    if (!this.#budget) return;
    if (typeof reading === 'string') this.#error = reading;
    else {
      let failedRead: string | null = null;
      for (const file of reading) {
        const data = await file.data;
        if (!(data instanceof Uint8Array) && !lasting(data.error)) {
          // Read again on the next pull; a file its device removed meanwhile is no fault.
          if (!(data.error instanceof BridgeError && data.error.code === 'missing')) failedRead = failureText(data.error);
          continue;
        }
        const problem = await this.#apply(file.device, file.name, data);
        if (!problem) continue;
        this.#skipped.set(skipKey(file), { file: { device: file.device, name: file.name, reason: problem.message }, wrongKey: problem.wrongKey });
      }
      this.#error = this.#wrongKey() ? WRONG_PASSPHRASE : failedRead;
    }
    const { changes, concurrent } = this.#budget.takeRemote();
    if (changes.put.length || changes.remove.length || changes.config || changes.hashes) {
      const records = concurrent.flatMap(({ id, field }) => {
        const record = this.#budget!.record(id);
        return record ? [{ field, record }] : [];
      });
      this.#emit({ type: 'remote', changes, concurrent: records });
    }
    this.#report();
    this.#scheduleSave();
  }

  async #apply(device: string, name: string, data: Uint8Array | { error: unknown }): Promise<UnreadableFile | null> {
    try {
      if (!(data instanceof Uint8Array)) throw data.error;
      const update = await open(data, this.#budgetId, this.#key);
      this.#budget!.applyRemote(update);
      this.#tail.push(update);
      this.#markApplied(device, name);
      return null;
    } catch (error) {
      if (error instanceof UnreadableFile) return error;
      if (error instanceof RefusedUpdate) {
        // Back to the document as it was: a file applies whole or not at all.
        if (error.partly) this.#budget = this.#budget!.movedTo(this.#keptDocument());
        return new UnreadableFile(error.message);
      }
      return new UnreadableFile(error instanceof BridgeError ? error.message : 'contenu endommagé');
    }
  }

  #noteListing(files: { device: string; name: string; size: number }[]): void {
    const present = new Map<string, Set<string>>();
    for (const { device, name } of files) {
      if (!present.has(device)) present.set(device, new Set());
      present.get(device)!.add(name);
    }
    // Names a device removed are forgotten; its own files are counted for compaction.
    for (const [device, names] of this.#applied) {
      for (const name of names) if (!present.get(device)?.has(name)) names.delete(name);
    }
    const listed = new Set(files.map(skipKey));
    for (const key of this.#skipped.keys()) if (!listed.has(key)) this.#skipped.delete(key);
    this.#ownFiles = present.get(this.#device) ?? new Set();
  }

  /** Some file in the folder was sealed with another passphrase. */
  #wrongKey(): boolean {
    return [...this.#skipped.values()].some((skip) => skip.wrongKey);
  }

  #isApplied(device: string, name: string): boolean {
    return this.#applied.get(device)?.has(name) ?? false;
  }

  #markApplied(device: string, name: string): void {
    if (!this.#applied.has(device)) this.#applied.set(device, new Set());
    this.#applied.get(device)!.add(name);
  }

  #report(): void {
    this.#emit({ type: 'status', at: Date.now(), skipped: [...this.#skipped.values()].map((skip) => skip.file), error: this.#error });
  }

  #scheduleSave(): void {
    clearTimeout(this.#saveTimer);
    this.#saveTimer = setTimeout(() => void this.#serial(() => this.#save()), SAVE_DELAY_MS);
  }

  async #save(): Promise<void> {
    clearTimeout(this.#saveTimer);
    if (!this.#budget) return;
    // Folded into one encoding once the updates outweigh it, so the kept state stays about the document's size.
    if (!this.#base || this.#tail.reduce((sum, update) => sum + update.length, 0) > this.#base.length) {
      this.#base = Y.encodeStateAsUpdate(this.#budget.doc);
      this.#tail = [];
    }
    await this.#states.save(this.#budgetId, {
      update: this.#base,
      tail: [...this.#tail],
      sequence: this.#sequence,
      applied: Object.fromEntries([...this.#applied].map(([device, names]) => [device, [...names]])),
      ownClients: this.#budget.ownClients,
      key: this.#key,
    });
  }

  #serial<T>(task: () => Promise<T>): Promise<T> {
    const run = this.#queue.then(task);
    this.#queue = run.catch(() => {});
    return run;
  }
}

/** The budget a device joins, or null when the folder holds only others. */
export function chooseBudget(current: string | undefined, inFolder: string[]): string | null {
  if (current) return inFolder.length === 0 || inFolder.includes(current) ? current : null;
  if (inFolder.length === 0) return crypto.randomUUID();
  return inFolder.length === 1 ? inFolder[0] : null;
}

// The stored record's key order, so that the comparison is of values only.
function sortedFields(record: Transaction, like: Transaction | undefined): Transaction | undefined {
  if (!like) return record;
  return Object.fromEntries(Object.keys(like).map((key) => [key, record[key as keyof Transaction]])) as unknown as Transaction;
}

/** A read failure that reading the same file again would meet again. */
function lasting(error: unknown): boolean {
  return error instanceof BridgeError && (error.code === 'too-large' || error.code === 'refused');
}

function skipKey(file: { device: string; name: string; size: number }): string {
  return `${file.device}/${file.name}/${file.size}`;
}

function hex(bytes: Uint8Array): string {
  return [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}
