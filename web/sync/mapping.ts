import * as Y from 'yjs';
import type { BudgetConfig, Transaction } from '../domain';
import { DEVICE_CONFIG_KEY, type DocumentParts, type RecordChanges } from './changes';

/** A field changed on this device and, concurrently, on another. */
export interface ConcurrentEdit {
  id: string;
  field: string;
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
      if (tr.origin === REMOTE) this.#pending.config = true;
    });
    this.#hashes.observe((event, tr) => {
      if (tr.origin !== REMOTE) return;
      for (const [hash, change] of event.changes.keys) if (change.action === 'add') this.#pending.hashes.push(hash);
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

  /** Applies a peer's update; throws on a malformed one. Its effect waits in `takeRemote`. */
  applyRemote(update: Uint8Array): void {
    Y.applyUpdate(this.doc, update, REMOTE);
  }

  /** What peers' updates changed since the last call, and which fields were edited on both sides. */
  takeRemote(): { changes: RecordChanges; concurrent: ConcurrentEdit[] } {
    const pending = this.#pending;
    this.#pending = freshPending();
    const put = [...pending.put].filter((id) => this.#records.has(id)).map((id) => this.record(id)!);
    const remove = [...pending.remove].filter((id) => !this.#records.has(id));
    const changes: RecordChanges = { put, remove };
    if (pending.config) changes.config = this.#config.toJSON() as BudgetConfig;
    if (pending.hashes.length > 0) changes.hashes = pending.hashes;
    return { changes, concurrent: pending.concurrent };
  }

  record(id: string): Transaction | undefined {
    return this.#records.get(id)?.toJSON() as Transaction | undefined;
  }

  /** The whole budget as plain parts (records in the map's order). */
  parts(): DocumentParts {
    return {
      transactions: [...this.#records.values()].map((r) => r.toJSON() as Transaction),
      config: this.#config.toJSON() as BudgetConfig,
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
    if (!existing) {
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
          if (change.action === 'delete') this.#pending.remove.add(id);
          else this.#pending.put.add(id);
        }
      } else {
        const id = (event.target as unknown as YMapInternals)._item?.parentSub;
        if (typeof id === 'string') this.#pending.put.add(id);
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
          this.#pending.concurrent.push({ id, field });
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
