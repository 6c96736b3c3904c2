import type { SavedState, StateStore } from './engine';

const NAME = 'tallybook-sync';
const STORE = 'budgets';

// WebKit hands each IndexedDB value of a worker through the page's thread,
// copied in one go, and a budget of 100,000 records encodes in about 33 MB:
// too much to copy without holding the page. Kept in pieces, each put when the one before is
// stored, each is a short copy of its own: put all at once, their copies
// queue up on the page's thread together, and a key pressed meanwhile waits
// behind them all.
const PIECE_BYTES = 1 << 20;

/** Where a byte array's pieces stand among the state's, and its length. */
interface Placed {
  first: number;
  count: number;
  length: number;
}

/** A state as kept: its byte arrays in pieces beside it, keyed [budget id, number]. */
type KeptState = Omit<SavedState, 'update' | 'tail'> & { update: Placed; tail: Placed[]; pieces: number };

/** The worker's own copy of each budget's merged document, in its own database. */
export class IndexedStates implements StateStore {
  readonly #factory: IDBFactory;
  #db: Promise<IDBDatabase> | undefined;

  // The worker's own database factory: the page's platform door stays out of the worker's bundle.
  constructor(factory: IDBFactory) {
    this.#factory = factory;
  }

  /** The state kept for the budget; undefined when none is, or when its pieces do not add up. */
  async load(budgetId: string): Promise<SavedState | undefined> {
    const store = (await this.#open()).transaction(STORE).objectStore(STORE);
    const [kept, pieces] = await Promise.all([request<KeptState | SavedState | undefined>(store.get(budgetId)), piecesOf(store, budgetId)]);
    // Kept whole by earlier versions.
    if (!kept || kept.update instanceof Uint8Array) return kept as SavedState | undefined;
    const { update: placed, tail: placedTail, pieces: _count, ...rest } = kept as KeptState;
    const update = joined(pieces, placed);
    const tail = placedTail.map((each) => joined(pieces, each));
    if (!update || tail.some((bytes) => !bytes)) return undefined;
    return { ...rest, update, tail: tail as Uint8Array[] };
  }

  async save(budgetId: string, state: SavedState): Promise<void> {
    const pieces: Uint8Array[] = [];
    // Copied out: a view would take its whole buffer along into the database.
    const place = (bytes: Uint8Array): Placed => {
      const first = pieces.length;
      for (let at = 0; at < bytes.length; at += PIECE_BYTES) pieces.push(bytes.slice(at, at + PIECE_BYTES));
      return { first, count: pieces.length - first, length: bytes.length };
    };
    const kept: KeptState = { ...state, update: place(state.update), tail: (state.tail ?? []).map(place), pieces: pieces.length };
    const tx = (await this.#open()).transaction(STORE, 'readwrite');
    const store = tx.objectStore(STORE);
    // The pieces a larger state left.
    store.delete(IDBKeyRange.bound([budgetId, pieces.length], [budgetId, Infinity]));
    store.put(kept, budgetId);
    putInTurn(store, budgetId, pieces);
    await new Promise<void>((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  }

  #open(): Promise<IDBDatabase> {
    this.#db ??= new Promise((resolve, reject) => {
      const opening = this.#factory.open(NAME, 1);
      opening.onupgradeneeded = () => opening.result.createObjectStore(STORE);
      opening.onsuccess = () => resolve(opening.result);
      opening.onerror = () => reject(opening.error);
    });
    return this.#db;
  }
}

/** Puts each piece once the one before is stored: the transaction stays open while a request succeeds. */
function putInTurn(store: IDBObjectStore, budgetId: string, pieces: readonly Uint8Array[], next = 0): void {
  if (next === pieces.length) return;
  store.put(pieces[next], [budgetId, next]).onsuccess = () => putInTurn(store, budgetId, pieces, next + 1);
}

/** The budget's pieces in order, read one request each: each is a short copy on the page's thread. */
function piecesOf(store: IDBObjectStore, budgetId: string): Promise<unknown[]> {
  return new Promise((resolve, reject) => {
    const pieces: unknown[] = [];
    const cursor = store.openCursor(IDBKeyRange.bound([budgetId, 0], [budgetId, Infinity]));
    cursor.onsuccess = () => {
      if (!cursor.result) return resolve(pieces);
      pieces.push(cursor.result.value);
      cursor.result.continue();
    };
    cursor.onerror = () => reject(cursor.error);
  });
}

/** The byte array put together from its pieces; undefined when one is missing or they do not add up. */
function joined(pieces: readonly unknown[], { first, count, length }: Placed): Uint8Array | undefined {
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const piece of pieces.slice(first, first + count)) {
    if (!(piece instanceof Uint8Array) || at + piece.length > length) return undefined;
    bytes.set(piece, at);
    at += piece.length;
  }
  return at === length ? bytes : undefined;
}

function request<T>(req: IDBRequest): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result as T);
    req.onerror = () => reject(req.error);
  });
}
