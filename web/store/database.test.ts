import { IDBFactory, IDBObjectStore } from 'fake-indexeddb';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../domain';
import { platform } from '../platform';
import { LocalDatabase } from './database';

beforeEach(() => {
  const factory = new IDBFactory();
  vi.spyOn(platform, 'indexedDB').mockImplementation(() => factory);
});
afterEach(() => vi.restoreAllMocks());

it('rejects a refused write with the request’s own error', async () => {
  const document = { version: 1, transactions: [], config: DEFAULT_CONFIG, importedHashes: [] };
  const database = new LocalDatabase();
  await database.save(document);
  // Adding under a key already present is a request that fails, as a full disk would.
  vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, value, key) {
    return this.add(value, key);
  });
  await expect(database.save(document)).rejects.toMatchObject({ name: 'ConstraintError' });
});
