import { RESTORE_POINT_DOCUMENT_STORE, RESTORE_POINT_INFO_STORE, completed, openDatabase, settled } from './database';
import type { BudgetDocument } from './document';
import { restorePointsToDrop } from './restore-point-rotation';
import { documentText } from './document-text';

/** Version of the restore points written now; a later one is never read. */
export const RESTORE_POINT_VERSION = 1;

export const UNREADABLE_RESTORE_POINT = 'Point de restauration illisible.';

/** A restore point as the list shows it, newest first. */
export type RestorePoint =
  | { id: number; readable: true; takenAt: number; cause: string; count: number }
  | { id: IDBValidKey; readable: false };

/** The description kept beside each restore point's document text. */
interface RestorePointInfo {
  id?: number;
  version: number;
  takenAt: number;
  cause: string;
  count: number;
  bytes: number;
}

/** What the caller tells about a restore point it hands over. */
export type RestorePointFacts = Pick<RestorePointInfo, 'takenAt' | 'cause' | 'count'>;

/**
 * Whole documents kept in the page's IndexedDB before destructive changes,
 * as compact JSON text: cloning one string into the database costs the page
 * far less than cloning 100,000 records, and its length is its size.
 */
export class RestorePointArchive {
  /** Keeps `document` as it is now, written in slices on the page's thread. */
  async keepDocument(document: BudgetDocument, facts: RestorePointFacts): Promise<void> {
    await this.keep(await documentText(document), facts);
  }

  /** Adds a restore point and drops what rotation gives up, all in one transaction. */
  async keep(text: string, facts: RestorePointFacts): Promise<void> {
    const db = await openDatabase();
    try {
      const transaction = db.transaction([RESTORE_POINT_INFO_STORE, RESTORE_POINT_DOCUMENT_STORE], 'readwrite');
      const infos = transaction.objectStore(RESTORE_POINT_INFO_STORE);
      const documents = transaction.objectStore(RESTORE_POINT_DOCUMENT_STORE);
      const info: RestorePointInfo = { version: RESTORE_POINT_VERSION, ...facts, bytes: text.length };
      const added = infos.add(info);
      added.onsuccess = () => {
        documents.put(text, added.result);
        const all = infos.getAll();
        all.onsuccess = () => {
          const sized = (all.result as unknown[]).flatMap((value) => (isInfo(value) ? [value as Required<RestorePointInfo>] : []));
          for (const id of restorePointsToDrop(sized)) {
            infos.delete(id);
            documents.delete(id);
          }
        };
      };
      await completed(transaction);
    } finally {
      db.close();
    }
  }

  /** Every restore point, newest first; damaged or newer ones as unreadable. */
  async list(): Promise<RestorePoint[]> {
    const db = await openDatabase();
    try {
      const store = db.transaction(RESTORE_POINT_INFO_STORE, 'readonly').objectStore(RESTORE_POINT_INFO_STORE);
      const [keys, values] = await Promise.all([settled(store.getAllKeys()), settled(store.getAll())]);
      const points = keys.map((id, i): RestorePoint => {
        const value = values[i];
        if (!isInfo(value) || typeof id !== 'number') return { id, readable: false };
        return { id, readable: true, takenAt: value.takenAt, cause: value.cause, count: value.count };
      });
      return points.reverse();
    } finally {
      db.close();
    }
  }

  /** The restore point's document text; throws when it is damaged, newer or gone. */
  async read(id: number): Promise<string> {
    const db = await openDatabase();
    try {
      const transaction = db.transaction([RESTORE_POINT_INFO_STORE, RESTORE_POINT_DOCUMENT_STORE], 'readonly');
      const [info, text] = await Promise.all([
        settled(transaction.objectStore(RESTORE_POINT_INFO_STORE).get(id)),
        settled(transaction.objectStore(RESTORE_POINT_DOCUMENT_STORE).get(id)),
      ]);
      if (!isInfo(info) || typeof text !== 'string' || text.length !== info.bytes) throw new Error(UNREADABLE_RESTORE_POINT);
      return text;
    } finally {
      db.close();
    }
  }
}

function isInfo(value: unknown): value is RestorePointInfo {
  if (value === null || typeof value !== 'object') return false;
  const info = value as Record<string, unknown>;
  return (
    info.version === RESTORE_POINT_VERSION &&
    Number.isFinite(info.takenAt) &&
    typeof info.cause === 'string' &&
    Number.isInteger(info.count) &&
    Number.isInteger(info.bytes)
  );
}
