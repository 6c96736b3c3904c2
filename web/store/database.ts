import { platform } from '../platform';
import type { BudgetDocument } from './document';

const DATABASE = 'tallybook';
const VERSION = 1;
const STORE = 'app';
const KEY = 'data';

/**
 * The one record of the page's IndexedDB that holds the whole document.
 * Each call opens its own connection and closes it, so nothing stays open.
 */
export class LocalDatabase {
  /** The stored document, or undefined when none was ever written. */
  async load(): Promise<BudgetDocument | undefined> {
    const db = await open();
    try {
      const request = db.transaction(STORE, 'readonly').objectStore(STORE).get(KEY);
      return await settled(request);
    } finally {
      db.close();
    }
  }

  async save(document: BudgetDocument): Promise<void> {
    const db = await open();
    try {
      const transaction = db.transaction(STORE, 'readwrite');
      const request = transaction.objectStore(STORE).put(document, KEY);
      await new Promise<void>((resolve, reject) => {
        transaction.oncomplete = () => resolve();
        // The transaction's own error is still null while the request's error event runs.
        transaction.onerror = () => reject(request.error ?? new Error('écriture refusée'));
        // A transaction abandoned without an error (quota, shutdown) must not look like a success.
        transaction.onabort = () => reject(transaction.error ?? new Error('écriture abandonnée'));
      });
    } finally {
      db.close();
    }
  }
}

function open(): Promise<IDBDatabase> {
  const request = platform.indexedDB().open(DATABASE, VERSION);
  request.onupgradeneeded = () => {
    if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
  };
  return settled(request);
}

function settled<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}
