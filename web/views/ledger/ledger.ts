import { formatAmount, groupedOperationCount, storedAmount, type Transaction } from '../../domain';
import { centsOf } from './ledger-facets';
import { searchPositions, searchTerms } from './ledger-search';

export type SortOrder = 'saisie' | 'date-desc' | 'date-asc' | 'montant-asc' | 'montant-desc';
export type SignFilter = 'tous' | 'entrees' | 'sorties';

/** What narrows the ledger; '' means no restriction. */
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
  const value = storedAmount(record.montant);
  return sign === 'sorties' ? value < 0 : value >= 0;
}

/** What the filters let through, in the list's order, and the total of its readable amounts in cents. */
export interface LedgerMatches {
  records: readonly Transaction[];
  cents: number;
}

/**
 * The records that pass every filter, counted and totalled in the same pass;
 * the list itself, with `cents` as its total, when nothing narrows it.
 */
export function filterLedger(records: readonly Transaction[], filters: LedgerFilters, cents: number): LedgerMatches {
  const terms = searchTerms(filters.query);
  const { cycle, panier, sousCategorie, sign } = filters;
  if (terms.length === 0 && cycle === '' && panier === '' && sousCategorie === '' && sign === 'tous') return { records, cents };
  const positions = terms.length > 0 ? searchPositions(records, terms) : undefined;
  const count = positions ? positions.length : records.length;
  const found: Transaction[] = [];
  let total = 0;
  for (let k = 0; k < count; k++) {
    const record = records[positions ? positions[k] : k];
    if (
      (cycle === '' || record.cycle === cycle) &&
      (panier === '' || record.panier === panier) &&
      (sousCategorie === '' || record.sousCategorie === sousCategorie) &&
      matchesSign(record, sign)
    ) {
      found.push(record);
      total += centsOf(record);
    }
  }
  return { records: found, cents: total };
}

const dateKey = (record: Transaction) => (typeof record.date === 'string' ? record.date : '');
// Unreadable amounts sort after every number either way.
const amountKey = (record: Transaction, direction: number) => {
  const value = storedAmount(record.montant);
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

/** "128 opérations · −1 234,56 €": a count and a total in cents. */
export function summaryLine({ records, cents }: LedgerMatches): string {
  return `${groupedOperationCount(records.length)} · ${formatAmount(cents / 100).replace(/^-/, '\u2212')}`;
}
