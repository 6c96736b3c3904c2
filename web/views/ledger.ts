import { formatAmount, listCycles, numberOf, type Transaction } from '../domain';
import { searchPositions, searchTerms } from './ledger-search';

export type SortOrder = 'saisie' | 'date-desc' | 'date-asc' | 'montant-asc' | 'montant-desc';
export type SignFilter = 'tous' | 'entrees' | 'sorties';

/** What narrows the history; '' means no restriction. */
export interface LedgerFilters {
  query: string;
  cycle: string;
  panier: string;
  sousCategorie: string;
  sign: SignFilter;
  sort: SortOrder;
}

export const NO_FILTERS: Readonly<LedgerFilters> = Object.freeze({
  query: '',
  cycle: '',
  panier: '',
  sousCategorie: '',
  sign: 'tous',
  sort: 'saisie',
});

function matchesSign(record: Transaction, sign: SignFilter): boolean {
  if (sign === 'tous') return true;
  const value = numberOf(record.montant);
  return sign === 'sorties' ? value < 0 : value >= 0;
}

/** The records that pass every filter, in the given order; the list itself when nothing narrows it. */
export function filterLedger(records: readonly Transaction[], filters: LedgerFilters): readonly Transaction[] {
  const terms = searchTerms(filters.query);
  const { cycle, panier, sousCategorie, sign } = filters;
  if (terms.length === 0 && cycle === '' && panier === '' && sousCategorie === '' && sign === 'tous') return records;
  const positions = terms.length > 0 ? searchPositions(records, terms) : undefined;
  const count = positions ? positions.length : records.length;
  const found: Transaction[] = [];
  for (let k = 0; k < count; k++) {
    const record = records[positions ? positions[k] : k];
    if (
      (cycle === '' || record.cycle === cycle) &&
      (panier === '' || record.panier === panier) &&
      (sousCategorie === '' || record.sousCategorie === sousCategorie) &&
      matchesSign(record, sign)
    ) {
      found.push(record);
    }
  }
  return found;
}

const dateKey = (record: Transaction) => (typeof record.date === 'string' ? record.date : '');
// Unreadable amounts sort after every number either way.
const amountKey = (record: Transaction, direction: number) => {
  const value = numberOf(record.montant);
  return Number.isNaN(value) ? Infinity : direction * value;
};

/** The records in the chosen order; ties keep the stored order. */
export function sortLedger(records: readonly Transaction[], sort: SortOrder): readonly Transaction[] {
  switch (sort) {
    case 'saisie':
      return records;
    case 'date-desc':
      return [...records].sort((a, b) => compareText(dateKey(b), dateKey(a)));
    case 'date-asc':
      return [...records].sort((a, b) => compareText(dateKey(a), dateKey(b)));
    case 'montant-asc':
      return [...records].sort((a, b) => amountKey(a, 1) - amountKey(b, 1) || 0);
    case 'montant-desc':
      return [...records].sort((a, b) => amountKey(a, -1) - amountKey(b, -1) || 0);
  }
}

const compareText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

const GROUP = '\u202f';

/**
 * `compute` remembering its last list and answer: the history's lists are
 * replaced as a whole on every change, so reopening the tab or typing in the
 * search does not walk an unchanged list again.
 */
function lastAnswer<T>(compute: (records: readonly Transaction[]) => T): (records: readonly Transaction[]) => T {
  let last: { records: readonly Transaction[]; answer: T } | undefined;
  return (records) => {
    if (last?.records !== records) last = { records, answer: compute(records) };
    return last.answer;
  };
}

/** "128 opérations · −1 234,56 €": the count and the sum of the readable amounts. */
export const summaryLine = lastAnswer(countAndTotal);

function countAndTotal(records: readonly Transaction[]): string {
  let cents = 0;
  for (const record of records) {
    if (typeof record.montant === 'number' && Number.isFinite(record.montant)) cents += Math.round(record.montant * 100);
  }
  const count = String(records.length).replace(/\B(?=(\d{3})+$)/g, GROUP);
  const noun = records.length > 1 ? 'opérations' : 'opération';
  return `${count} ${noun} · ${formatAmount(cents / 100).replace(/^-/, '\u2212')}`;
}

// One list's sub-categories per basket chosen, so that opening the tab again walks no list.
let subCategories: { records: readonly Transaction[]; byBasket: Map<string, string[]> } | undefined;

/** Sub-categories found in the records (of one basket, if given), in French order. */
export function subCategoriesIn(records: readonly Transaction[], panier: string): string[] {
  if (subCategories?.records !== records) subCategories = { records, byBasket: new Map() };
  let found = subCategories.byBasket.get(panier);
  if (!found) subCategories.byBasket.set(panier, (found = findSubCategories(records, panier)));
  return found;
}

function findSubCategories(records: readonly Transaction[], panier: string): string[] {
  const found = new Set<string>();
  for (const record of records) {
    if ((panier === '' || record.panier === panier) && typeof record.sousCategorie === 'string' && record.sousCategorie !== '') {
      found.add(record.sousCategorie);
    }
  }
  return [...found].sort((a, b) => a.localeCompare(b, 'fr'));
}

/** The cycles the records hold, newest first. */
export const ledgerCycles = lastAnswer(listCycles);
