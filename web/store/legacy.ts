import { DEFAULT_CONFIG } from '../domain';
import { platform } from '../platform';
import { DOCUMENT_VERSION, deepCopy, type BudgetDocument } from './document';

const TRANSACTIONS_KEY = 'tallybook.transactions.v1';
const CONFIG_KEY = 'tallybook.config.v1';
const IMPORTED_KEY = 'tallybook.imported.v1';

/**
 * The document held by the older local-storage layout, or undefined when there
 * is nothing to migrate or any part of it is damaged. The keys are only read.
 */
export function readLegacyStorage(): BudgetDocument | undefined {
  try {
    const storage = platform.localStorage();
    const transactions = storage?.getItem(TRANSACTIONS_KEY);
    if (!storage || !transactions) return undefined;
    const parsed = JSON.parse(transactions);
    if (!Array.isArray(parsed)) return undefined;
    const config = storage.getItem(CONFIG_KEY);
    const imported = storage.getItem(IMPORTED_KEY);
    return {
      version: DOCUMENT_VERSION,
      transactions: parsed,
      config: config ? JSON.parse(config) : deepCopy(DEFAULT_CONFIG),
      importedHashes: imported ? JSON.parse(imported) : [],
    };
  } catch {
    // Damaged JSON or a storage that refuses access: start without migrating.
    return undefined;
  }
}
