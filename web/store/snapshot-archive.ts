import { SNAPSHOT_DOCUMENT_STORE, SNAPSHOT_INFO_STORE, completed, openDatabase, settled } from './database';
import type { BudgetDocument } from './document';
import { snapshotsToDrop } from './snapshot-rotation';
import { documentText } from './snapshot-text';

/** Version of the restore points written now; a later one is never read. */
export const SNAPSHOT_VERSION = 1;

export const UNREADABLE_SNAPSHOT = 'Point de restauration illisible.';

/** A restore point as the list shows it, newest first. */
export type RestorePoint =
  | { id: number; readable: true; takenAt: number; cause: string; count: number }
  | { id: IDBValidKey; readable: false };

/** The description kept beside each snapshot's document text. */
interface SnapshotInfo {
  id?: number;
  version: number;
  takenAt: number;
  cause: string;
  count: number;
  bytes: number;
}

/** What the caller tells about a snapshot it hands over. */
export type SnapshotFacts = Pick<SnapshotInfo, 'takenAt' | 'cause' | 'count'>;

/**
 * Whole documents kept in the page's IndexedDB before destructive changes,
 * as compact JSON text: cloning one string into the database costs the page
 * far less than cloning 100,000 records, and its length is its size.
 */
export class SnapshotArchive {
  /** Keeps `document` as it is now, written in slices on the page's thread. */
  async keepDocument(document: BudgetDocument, facts: SnapshotFacts): Promise<void> {
    await this.keep(await documentText(document), facts);
  }

  /** Adds a snapshot and drops what rotation gives up, all in one transaction. */
  async keep(text: string, facts: SnapshotFacts): Promise<void> {
    const db = await openDatabase();
    try {
      const transaction = db.transaction([SNAPSHOT_INFO_STORE, SNAPSHOT_DOCUMENT_STORE], 'readwrite');
      const infos = transaction.objectStore(SNAPSHOT_INFO_STORE);
      const documents = transaction.objectStore(SNAPSHOT_DOCUMENT_STORE);
      const info: SnapshotInfo = { version: SNAPSHOT_VERSION, ...facts, bytes: text.length };
      const added = infos.add(info);
      added.onsuccess = () => {
        documents.put(text, added.result);
        const all = infos.getAll();
        all.onsuccess = () => {
          const sized = (all.result as unknown[]).flatMap((value) => (isInfo(value) ? [value as Required<SnapshotInfo>] : []));
          for (const id of snapshotsToDrop(sized)) {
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
      const store = db.transaction(SNAPSHOT_INFO_STORE, 'readonly').objectStore(SNAPSHOT_INFO_STORE);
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

  /** The snapshot's document text; throws when it is damaged, newer or gone. */
  async read(id: number): Promise<string> {
    const db = await openDatabase();
    try {
      const transaction = db.transaction([SNAPSHOT_INFO_STORE, SNAPSHOT_DOCUMENT_STORE], 'readonly');
      const [info, text] = await Promise.all([
        settled(transaction.objectStore(SNAPSHOT_INFO_STORE).get(id)),
        settled(transaction.objectStore(SNAPSHOT_DOCUMENT_STORE).get(id)),
      ]);
      if (!isInfo(info) || typeof text !== 'string' || text.length !== info.bytes) throw new Error(UNREADABLE_SNAPSHOT);
      return text;
    } finally {
      db.close();
    }
  }
}

function isInfo(value: unknown): value is SnapshotInfo {
  if (value === null || typeof value !== 'object') return false;
  const info = value as Record<string, unknown>;
  return (
    info.version === SNAPSHOT_VERSION &&
    Number.isFinite(info.takenAt) &&
    typeof info.cause === 'string' &&
    Number.isInteger(info.count) &&
    Number.isInteger(info.bytes)
  );
}
