import type { SavedState, StateStore } from './engine';

const NAME = 'tallybook-sync';
const STORE = 'budgets';

/** The worker's own copy of each budget's merged document, in its own database. */
export class IndexedStates implements StateStore {
  readonly #factory: IDBFactory;
  #db: Promise<IDBDatabase> | undefined;

  // The worker's own database factory: the page's platform door stays out of the worker's bundle.
  constructor(factory: IDBFactory) {
    this.#factory = factory;
  }

  async load(budgetId: string): Promise<SavedState | undefined> {
    const db = await this.#open();
    return request(db.transaction(STORE).objectStore(STORE).get(budgetId));
  }

  async save(budgetId: string, state: SavedState): Promise<void> {
    const db = await this.#open();
    const tx = db.transaction(STORE, 'readwrite');
    tx.objectStore(STORE).put(state, budgetId);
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

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}
