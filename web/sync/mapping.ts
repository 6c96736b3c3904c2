import * as Y from 'yjs';
import type { BudgetConfig, Transaction } from '../domain';
import { DEVICE_CONFIG_KEY, type DocumentParts, type RecordChanges } from './changes';
import { configOf, isJsonConfig, recordOf } from './entries';

/** A field changed on this device and, concurrently, on another. */
export interface ConcurrentEdit {
  id: string;
  field: string;
}

/** A peer's update not applied; `partly` when the document may hold part of it and must be rebuilt. */
export class RefusedUpdate extends Error {
  readonly partly: boolean;
  constructor(reason: string, partly: boolean) {
    super(reason);
    this.partly = partly;
  }
}

const LOCAL = 'local';
const REMOTE = 'remote';

/**
 * The budget as a Yjs document: one map of records keyed by id, each record a
 * map of its own so that fields merge one by one; the config as one map of
 * keys; the imported hashes as a map used as a set, so they only add up.
 */
export class SyncedBudget {
  readonly doc: Y.Doc;
  readonly #records: Y.Map<Y.Map<unknown>>;
  readonly #config: Y.Map<unknown>;
  readonly #hashes: Y.Map<true>;
  /** Client ids this device wrote under, in this session or before. */
  readonly #own: Set<number>;
  /** "id\0field" → the item this device last wrote there, until a peer's write of it arrives. */
  readonly #mine = new Map<string, Y.ID>();
  #pending = freshPending();
  /** What the update being applied changes, added to `#pending` once it proved sound. */
  #arriving = freshPending();

  constructor(doc = new Y.Doc(), ownClients: Iterable<number> = []) {
    this.doc = doc;
    this.#own = new Set([...ownClients, doc.clientID]);
    this.#records = doc.getMap('transactions');
    this.#config = doc.getMap('config');
    this.#hashes = doc.getMap('hashes');
    this.#records.observeDeep((events, tr) => {
      if (tr.origin === REMOTE) this.#noteRecords(events);
    });
    this.#config.observe((_event, tr) => {
      if (tr.origin === REMOTE) this.#arriving.config = true;
    });
    this.#hashes.observe((event, tr) => {
      if (tr.origin !== REMOTE) return;
      for (const [hash, change] of event.changes.keys) if (change.action === 'add') this.#arriving.hashes.push(hash);
    });
    doc.on('afterTransaction', (tr: Y.Transaction) => {
      if (tr.origin === REMOTE) this.#noteConcurrent(tr);
    });
  }

  get ownClients(): number[] {
    return [...this.#own];
  }

  get size(): number {
    return this.#records.size;
  }

  /**
   * Writes this device's changes; records without a string id are left out.
   * Returns the update they made, or null when they changed nothing.
   */
  writeLocal(changes: RecordChanges): Uint8Array | null {
    // Listened to only here: Yjs encodes every transaction's update while anyone listens, a peer's too.
    let update: Uint8Array | null = null;
    const keep = (made: Uint8Array) => (update = made);
    this.doc.on('update', keep);
    try {
      this.doc.transact(() => {
        for (const record of changes.put) if (typeof record.id === 'string') this.#put(record);
        for (const id of changes.remove) this.#records.delete(id);
        if (changes.config) this.#writeConfig(changes.config);
        for (const hash of changes.hashes ?? []) if (!this.#hashes.has(hash)) this.#hashes.set(hash, true);
      }, LOCAL);
    } finally {
      this.doc.off('update', keep);
    }
    return update;
  }

  /**
   * Applies a peer's update; its effect waits in `takeRemote`. Throws
   * `RefusedUpdate` on a malformed one (Yjs may have applied part of it) and
   * on one that leaves a record or config key that is not one.
   */
  applyRemote(update: Uint8Array): void {
    const arriving = (this.#arriving = freshPending());
    try {
      Y.applyUpdate(this.doc, update, REMOTE);
    } catch {
      throw new RefusedUpdate('contenu endommagé', true);
    }
    const bad = [...arriving.put].some((id) => this.#records.has(id) && !this.record(id));
    if (bad || (arriving.config && !isJsonConfig(this.#config))) throw new RefusedUpdate('contient des entrées non valables', true);
    for (const id of arriving.put) this.#pending.put.add(id);
    for (const id of arriving.remove) this.#pending.remove.add(id);
    this.#pending.config ||= arriving.config;
    // One by one: a joining device's list of hashes is longer than a call's arguments may be.
    for (const hash of arriving.hashes) this.#pending.hashes.push(hash);
    for (const edit of arriving.concurrent) this.#pending.concurrent.push(edit);
  }

  /** This budget over `doc`, its document rebuilt from the same updates: what waits for `takeRemote` carries over. */
  movedTo(doc: Y.Doc): SyncedBudget {
    // The same client: the rebuilt document holds all it wrote.
    doc.clientID = this.doc.clientID;
    const moved = new SyncedBudget(doc, this.#own);
    moved.#pending = this.#pending;
    for (const [key, id] of this.#mine) moved.#mine.set(key, id);
    return moved;
  }

  /** What peers' updates changed since the last call, and which fields were edited on both sides. */
  takeRemote(): { changes: RecordChanges; concurrent: ConcurrentEdit[] } {
    const pending = this.#pending;
    this.#pending = freshPending();
    const put = [...pending.put].flatMap((id) => this.record(id) ?? []);
    const remove = [...pending.remove].filter((id) => !this.#records.has(id));
    const changes: RecordChanges = { put, remove };
    if (pending.config) changes.config = configOf(this.#config);
    if (pending.hashes.length > 0) changes.hashes = pending.hashes;
    return { changes, concurrent: pending.concurrent };
  }

  /** The record under `id`; undefined when there is none, or what is there is no record. */
  record(id: string): Transaction | undefined {
    return recordOf(id, this.#records.get(id)) ?? undefined;
  }

  /** The whole budget as plain parts (records in the map's order), without entries that are no records. */
  parts(): DocumentParts {
    const transactions: Transaction[] = [];
    this.#records.forEach((entry, id) => {
      const record = recordOf(id, entry);
      if (record) transactions.push(record);
    });
    return {
      transactions,
      config: configOf(this.#config),
      importedHashes: [...this.#hashes.keys()],
    };
  }

  /** Everything this device's clients wrote, for a snapshot that replaces its files. */
  ownUpdate(): Uint8Array {
    // Every other client counted as known: only this device's items are encoded (with all deletions).
    const others = Y.decodeStateVector(Y.encodeStateVector(this.doc));
    for (const client of this.#own) others.delete(client);
    return Y.encodeStateAsUpdate(this.doc, Y.encodeStateVector(others));
  }

  #put(record: Transaction): void {
    const fields = Object.entries(record).filter(([, value]) => value !== undefined);
    const existing = this.#records.get(record.id);
    if (!(existing instanceof Y.Map)) {
      this.#records.set(record.id, new Y.Map(fields));
      return;
    }
    for (const [field, value] of fields) {
      if (sameValue(existing.get(field), value)) continue;
      existing.set(field, value);
      this.#mine.set(`${record.id}\0${field}`, (existing as unknown as YMapInternals)._map.get(field)!.id);
    }
    for (const field of [...existing.keys()]) if (!Object.hasOwn(record, field)) existing.delete(field);
  }

  #writeConfig(config: BudgetConfig): void {
    const entries = Object.entries(config).filter(([key, value]) => key !== DEVICE_CONFIG_KEY && value !== undefined);
    for (const [key, value] of entries) if (!sameValue(this.#config.get(key), value)) this.#config.set(key, value);
    const keys = new Set(entries.map(([key]) => key));
    for (const key of [...this.#config.keys()]) if (!keys.has(key)) this.#config.delete(key);
  }

  #noteRecords(events: Y.YEvent<Y.AbstractType<unknown>>[]): void {
    for (const event of events) {
      if (event.target === this.#records) {
        for (const [id, change] of event.changes.keys) {
          if (change.action === 'delete') this.#arriving.remove.add(id);
          else this.#arriving.put.add(id);
        }
      } else {
        // The record the change is in, however deep.
        const [id] = event.path;
        if (typeof id === 'string') this.#arriving.put.add(id);
      }
    }
  }

  // A peer's write of a field this device wrote, made without having seen that write, is concurrent.
  #noteConcurrent(tr: Y.Transaction): void {
    if (this.#mine.size === 0) return;
    for (const [type, keys] of tr.changed) {
      const id = (type as unknown as YMapInternals)._item?.parentSub;
      if (typeof id !== 'string' || type.parent !== this.#records) continue;
      for (const field of keys) {
        const key = `${id}\0${field}`;
        const mine = this.#mine.get(key);
        if (!mine || field === null) continue;
        const arrived = this.#arrivedItems(type as unknown as YMapInternals, field, tr);
        if (arrived.length === 0) continue;
        this.#mine.delete(key);
        if (!arrived.some((item) => item.origin !== null && Y.compareIDs(item.origin, mine))) {
          this.#arriving.concurrent.push({ id, field });
        }
      }
    }
  }

  #arrivedItems(type: YMapInternals, field: string, tr: Y.Transaction): YItem[] {
    const arrived: YItem[] = [];
    for (let item = type._map.get(field) ?? null; item; item = item.left) {
      const { client, clock } = item.id;
      if (!this.#own.has(client) && clock >= (tr.beforeState.get(client) ?? 0)) arrived.push(item);
    }
    return arrived;
  }
}

// Yjs keeps a map's entries as linked items; these are the members read here.
interface YItem {
  id: Y.ID;
  origin: Y.ID | null;
  left: YItem | null;
}
interface YMapInternals {
  _map: Map<string, YItem>;
  _item: { parentSub: string | null } | null;
}

function freshPending() {
  return { put: new Set<string>(), remove: new Set<string>(), config: false, hashes: [] as string[], concurrent: [] as ConcurrentEdit[] };
}

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  return typeof a === 'object' && typeof b === 'object' && JSON.stringify(a) === JSON.stringify(b);
}
