import { platform } from '../platform';
import { storedDocument, type BudgetDocument } from './document';
import { firstPaintOf } from './first-paint';

const DATABASE = 'tallybook';
// 2 adds the restore points' two stores; the document's store and record stay as they were.
const VERSION = 2;
const STORE = 'app';
const KEY = 'data';
// Beside the document, never instead of it: the dashboard's figures, written with every save.
const FIRST_PAINT_KEY = 'first-paint';
export const RESTORE_POINT_INFO_STORE = 'snapshots';
export const RESTORE_POINT_DOCUMENT_STORE = 'snapshot-documents';

/**
 * The one record of the page's IndexedDB that holds the whole document, and
 * beside it the dashboard's first paint, written in the same transaction so
 * that the two never disagree. Each call opens its own connection and closes
 * it, so nothing stays open.
 */
export class LocalDatabase {
  /** The stored document, or undefined when none was ever written; rejects when it cannot be read. */
  async load(): Promise<BudgetDocument | undefined> {
    const db = await openDatabase();
    try {
      const request = db.transaction(STORE, 'readonly').objectStore(STORE).get(KEY);
      return storedDocument(await settled(request));
    } finally {
      db.close();
    }
  }

  /** The first-paint record as stored, unchecked; undefined when none was written. */
  async loadFirstPaint(): Promise<unknown> {
    const db = await openDatabase();
    try {
      return await settled(db.transaction(STORE, 'readonly').objectStore(STORE).get(FIRST_PAINT_KEY));
    } finally {
      db.close();
    }
  }

  async save(document: BudgetDocument): Promise<void> {
    const firstPaint = firstPaintOf(document, platform.now());
    const db = await openDatabase();
    try {
      const transaction = db.transaction(STORE, 'readwrite');
      const records = transaction.objectStore(STORE);
      records.put(document, KEY);
      records.put(firstPaint, FIRST_PAINT_KEY);
      await completed(transaction);
    } finally {
      db.close();
    }
  }
}

export function openDatabase(): Promise<IDBDatabase> {
  const request = platform.indexedDB().open(DATABASE, VERSION);
  request.onupgradeneeded = () => {
    const db = request.result;
    if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE);
    // Restore points: a small description each, listed without reading the documents beside it.
    if (!db.objectStoreNames.contains(RESTORE_POINT_INFO_STORE)) {
      db.createObjectStore(RESTORE_POINT_INFO_STORE, { keyPath: 'id', autoIncrement: true });
    }
    if (!db.objectStoreNames.contains(RESTORE_POINT_DOCUMENT_STORE)) db.createObjectStore(RESTORE_POINT_DOCUMENT_STORE);
  };
  return settled(request);
}

export function settled<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

export function completed(transaction: IDBTransaction): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    // The transaction's own error is still null while a request's error event runs: take the request's.
    transaction.onerror = (event) =>
      reject((event.target as IDBRequest | null)?.error ?? new Error('écriture refusée'));
    // A transaction abandoned without an error (quota, shutdown) must not look like a success.
    transaction.onabort = () => reject(transaction.error ?? new Error('écriture abandonnée'));
  });
}
