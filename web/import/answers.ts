import { isRecord } from '../domain';
import type { CsvMapping, DateForm, DateOrder, ImportAnswers } from './format';

// The document's config keys that hold the user's answers; written only once there is one.
export const ANSWER_KEYS = ['etatsReleve', 'ordreDatesQif', 'correspondancesCsv'] as const;

const DATE_FORMS: readonly DateForm[] = ['aaaa-mm-jj', 'jj/mm/aaaa', 'mm/jj/aaaa'];
const DATE_ORDERS: readonly DateOrder[] = ['jour', 'mois'];
const COLUMN_KEYS = ['date', 'description', 'montant', 'debit', 'credit', 'solde', 'devise'] as const;

const isColumn = (value: unknown) => Number.isInteger(value) && (value as number) >= -1 && (value as number) < 10_000;

function isMapping(value: unknown): value is CsvMapping {
  if (!isRecord(value) || !COLUMN_KEYS.every((key) => isColumn(value[key]))) return false;
  const amounts = (value.montant as number) >= 0 || ((value.debit as number) >= 0 && (value.credit as number) >= 0);
  return (
    amounts &&
    (value.date as number) >= 0 &&
    (value.description as number) >= 0 &&
    DATE_FORMS.includes(value.formatDate as DateForm) &&
    (value.separateurDecimal === ',' || value.separateurDecimal === '.')
  );
}

/** The entries of a stored record that pass `valid`; anything else is left out. */
function entries<T>(stored: unknown, valid: (value: unknown) => value is T): Map<string, T> {
  const map = new Map<string, T>();
  if (!isRecord(stored)) return map;
  for (const [key, value] of Object.entries(stored)) if (valid(value)) map.set(key, value);
  return map;
}

/** The answers kept in a config read from storage or a backup: odd values are ignored, never trusted. */
export function answersOf(config: unknown): ImportAnswers {
  const stored = isRecord(config) ? config : {};
  return {
    etatsReleve: entries(stored.etatsReleve, (v): v is boolean => typeof v === 'boolean'),
    ordreDatesQif: entries(stored.ordreDatesQif, (v): v is DateOrder => DATE_ORDERS.includes(v as DateOrder)),
    correspondancesCsv: entries(stored.correspondancesCsv, isMapping),
  };
}
