import { DEFAULT_CONFIG, todayIso } from '../domain';
import { DOCUMENT_VERSION, snapshot, type BudgetDocument } from './document';

export const BACKUP_MEDIA_TYPE = 'application/json';

const MISSING_TRANSACTIONS = 'Format JSON invalide : « transactions » manquant.';

/** The backup text: two-space indentation, members in the records' own order. */
export function serializeDocument(document: BudgetDocument): string {
  return JSON.stringify(document, null, 2);
}

/** Reads a backup text; throws with the JSON reader's message or a French one. */
export function parseDocument(text: string): BudgetDocument {
  const value: unknown = JSON.parse(text);
  if (!isObject(value) || !Array.isArray(value.transactions)) throw new Error(MISSING_TRANSACTIONS);
  return {
    version: typeof value.version === 'number' ? value.version : DOCUMENT_VERSION,
    transactions: value.transactions,
    config: value.config ?? snapshot(DEFAULT_CONFIG),
    importedHashes: Array.isArray(value.importedHashes) ? value.importedHashes : [],
  } as BudgetDocument;
}

export function backupFileName(now: Date): string {
  return `tallybook-${todayIso(now)}.json`;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}
