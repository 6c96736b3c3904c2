import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../domain';
import { platform } from '../platform';
import { LocalDatabase, RESTORE_POINT_DOCUMENT_STORE, RESTORE_POINT_INFO_STORE, openDatabase } from './database';
import { RestorePointArchive, UNREADABLE_RESTORE_POINT } from './restore-points';

let factory: IDBFactory;
beforeEach(() => {
  factory = new IDBFactory();
  vi.spyOn(platform, 'indexedDB').mockImplementation(() => factory);
});
afterEach(() => vi.restoreAllMocks());

const facts = (hour: number, cause = 'avant restauration') => ({ takenAt: new Date(2026, 11, 15, hour).getTime(), cause, count: hour });

/** Writes records straight into the two stores, as a damaged or newer page could have. */
async function putRaw(id: number, info: object, text: unknown): Promise<void> {
  const db = await openDatabase();
  const transaction = db.transaction([RESTORE_POINT_INFO_STORE, RESTORE_POINT_DOCUMENT_STORE], 'readwrite');
  transaction.objectStore(RESTORE_POINT_INFO_STORE).put({ ...info, id });
  transaction.objectStore(RESTORE_POINT_DOCUMENT_STORE).put(text, id);
  await new Promise((resolve) => (transaction.oncomplete = resolve));
  db.close();
}

describe('RestorePointArchive', () => {
  it('keeps a text with its facts, lists it newest first and reads it back', async () => {
    const archive = new RestorePointArchive();
    await archive.keep('{"a":1}', facts(9));
    await archive.keep('{"b":2}', facts(10, 'avant réinitialisation'));
    expect(await archive.list()).toEqual([
      { id: 2, readable: true, takenAt: facts(10).takenAt, cause: 'avant réinitialisation', count: 10 },
      { id: 1, readable: true, takenAt: facts(9).takenAt, cause: 'avant restauration', count: 9 },
    ]);
    expect(await archive.read(1)).toBe('{"a":1}');
  });

  it('applies the rotation as it keeps one', async () => {
    const archive = new RestorePointArchive();
    for (let hour = 0; hour < 12; hour++) await archive.keep(`{"h":${hour}}`, facts(hour));
    expect((await archive.list()).map((p) => p.id)).toEqual([12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 1]);
    await expect(archive.read(2)).rejects.toThrow(UNREADABLE_RESTORE_POINT);
  });

  const SOUND = { version: 1, takenAt: 1, cause: 'x', count: 1, bytes: 2 };
  it.each([
    ['a newer version', { ...SOUND, version: 2 }, '{}', false],
    ['no date', { ...SOUND, takenAt: undefined }, '{}', false],
    ['a count in text', { ...SOUND, count: '1' }, '{}', false],
    ['no fields', {}, '{}', false],
    ['a document cut short', { ...SOUND, bytes: 10 }, '{}', true],
    ['a document that is no text', SOUND, { transactions: [] }, true],
    ['no document', SOUND, undefined, true],
  ])('never reads a record with %s, and lists it as unreadable when its description is', async (_, info, text, listed) => {
    await putRaw(5, info, text);
    const archive = new RestorePointArchive();
    expect((await archive.list())[0].readable).toBe(listed);
    await expect(archive.read(5)).rejects.toThrow(UNREADABLE_RESTORE_POINT);
  });

  it('the upgrade keeps the document store and its record exactly', async () => {
    const document = { version: 1, transactions: [{ id: 'a', montant: -1 }], config: DEFAULT_CONFIG, importedHashes: ['h'] };
    await new Promise<void>((resolve) => {
      const open = factory.open('tallybook', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('app').put(document, 'data');
      open.onsuccess = () => {
        open.result.close();
        resolve();
      };
    });
    expect(await new LocalDatabase().load()).toEqual(document);
    await new RestorePointArchive().keep('{}', facts(1));
    const db = await openDatabase();
    expect(db.version).toBe(2);
    expect([...db.objectStoreNames].sort()).toEqual(['app', RESTORE_POINT_DOCUMENT_STORE, RESTORE_POINT_INFO_STORE].sort());
    db.close();
    expect(await new LocalDatabase().load()).toEqual(document);
  });
});
