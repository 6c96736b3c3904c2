import { DEFAULT_CONFIG, isRecord, todayIso } from '../domain';
import { DOCUMENT_VERSION, deepCopy, type BudgetDocument } from './document';
import { jsonText } from './json-text';

export const BACKUP_MEDIA_TYPE = 'application/json';

const MISSING_TRANSACTIONS = 'Format JSON invalide : « transactions » manquant.';
const TOO_DEEP = 'Format JSON invalide : imbrication trop profonde.';

// No budget holds such nesting, and the backup text grows with the square of the depth.
const MAX_DEPTH = 1000;

/** The backup text: two-space indentation, members in the records' own order. */
export function serializeDocument(document: BudgetDocument): string {
  return jsonText(document)!;
}

/** Reads a backup text; throws with the JSON reader's message or a French one. */
export function parseDocument(text: string): BudgetDocument {
  const value: unknown = JSON.parse(text);
  if (!isRecord(value) || !Array.isArray(value.transactions)) throw new Error(MISSING_TRANSACTIONS);
  if (nestingDepth(text) > MAX_DEPTH) throw new Error(TOO_DEEP);
  return {
    version: typeof value.version === 'number' ? value.version : DOCUMENT_VERSION,
    transactions: value.transactions,
    config: value.config ?? deepCopy(DEFAULT_CONFIG),
    importedHashes: Array.isArray(value.importedHashes) ? value.importedHashes : [],
  } as BudgetDocument;
}

export function backupFileName(now: Date): string {
  return `tallybook-${todayIso(now)}.json`;
}

/** The deepest nesting of arrays and objects in a valid JSON text. */
function nestingDepth(json: string): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < json.length; i++) {
    const char = json[i];
    if (inString) {
      if (char === '\\') i++;
      else if (char === '"') inString = false;
    } else if (char === '"') inString = true;
    else if (char === '[' || char === '{') deepest = Math.max(deepest, ++depth);
    else if (char === ']' || char === '}') depth--;
  }
  return deepest;
}
