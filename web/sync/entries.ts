import * as Y from 'yjs';
import type { BudgetConfig, Transaction } from '../domain';

/**
 * The record a document's entry holds, or null when it holds none: a map
 * whose `id` is its key, each field a JSON value (a restored record may hold
 * any, in any field, and is synced as it is). Anything else came from a
 * forged or damaged file.
 */
export function recordOf(key: string, entry: unknown): Transaction | null {
  if (!(entry instanceof Y.Map) || entry.get('id') !== key) return null;
  const record: Record<string, unknown> = {};
  let sound = true;
  (entry as Y.Map<unknown>).forEach((value, field) => {
    sound &&= isJson(value);
    // Defined, not assigned: a field named "__proto__" stays a field.
    if (field === '__proto__') Object.defineProperty(record, field, { value, enumerable: true, writable: true, configurable: true });
    else record[field] = value;
  });
  return sound ? (record as unknown as Transaction) : null;
}

/** The config's keys holding JSON values; others are left out. */
export function configOf(map: Y.Map<unknown>): BudgetConfig {
  return Object.fromEntries([...map.entries()].filter(([, value]) => isJson(value))) as unknown as BudgetConfig;
}

/** True when every value of the config map is JSON. */
export function isJsonConfig(map: Y.Map<unknown>): boolean {
  return [...map.values()].every(isJson);
}

/** Data as JSON holds it: no Yjs type, bytes, document or undefined; worked through a list of its own, at any depth. */
export function isJson(value: unknown): boolean {
  if (isScalar(value)) return true;
  const pending = [value];
  while (pending.length > 0) {
    const item = pending.pop();
    if (isScalar(item)) continue;
    if (Array.isArray(item)) for (const member of item) pending.push(member);
    else if (isPlainObject(item)) for (const member of Object.values(item)) pending.push(member);
    else return false;
  }
  return true;
}

// What a Yjs update can hold besides JSON: shared types, subdocuments, bytes, undefined and big integers.
function isPlainObject(item: unknown): item is object {
  return typeof item === 'object' && item !== null && !(item instanceof Y.AbstractType) && !(item instanceof Y.Doc) && !ArrayBuffer.isView(item);
}

function isScalar(item: unknown): boolean {
  return item === null || typeof item === 'string' || typeof item === 'number' || typeof item === 'boolean';
}
