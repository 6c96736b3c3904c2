import { formatAmount, listCycles, numberOf, textOf, type Transaction } from '../domain';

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

const MARKS = /[\u0300-\u036f]/g;
// Odd spaces, the U+2212 minus, and a space or point between digits.
const UNUSUAL = /[\s\u00a0\u202f\u2212]{2,}|[\t\n\r\u00a0\u202f\u2212]|\d[ .]\d/;

/**
 * Text as the search compares it: lower case, without accents, one kind of
 * space, digit groups joined and a decimal point read as a comma, so that
 * "1 234.5" meets "1 234,50 €".
 */
export function normalizeSearch(text: string): string {
  let out = text.toLowerCase();
  // Most texts are plain: only the others pay for the rewriting.
  if (/[^\x00-\x7f]/.test(out)) out = out.normalize('NFD').replace(MARKS, '');
  if (!UNUSUAL.test(out)) return out;
  return out
    .replace(/[\s\u00a0\u202f]+/g, ' ')
    .replace(/\u2212/g, '-')
    .replace(/(\d) (?=\d)/g, '$1')
    .replace(/(\d)\.(?=\d)/g, '$1,');
}

/**
 * The amount as `formatAmount` writes it, already in search form (no
 * grouping). Its exact decimal rounding is slow, so only amounts near a half
 * cent go through it.
 */
function amountForSearch(amount: number): string {
  const scaled = Math.abs(amount) * 100;
  const cents = Math.round(scaled);
  if (!Number.isFinite(amount) || Math.abs(scaled - cents) > 0.49 || cents > Number.MAX_SAFE_INTEGER) {
    return normalizeSearch(formatAmount(amount));
  }
  const sign = amount < 0 && cents > 0 ? '-' : '';
  return `${sign}${Math.floor(cents / 100)},${String(cents % 100).padStart(2, '0')} €`;
}

// Records never change in place: a record's text is computed once in its life.
const searchTexts = new WeakMap<Transaction, string>();

/** Description, sub-category and amount as shown, normalised, one line each. */
export function searchTextOf(record: Transaction): string {
  let text = searchTexts.get(record);
  if (text === undefined) {
    const amount =
      typeof record.montant === 'number' ? amountForSearch(record.montant) : normalizeSearch(textOf(record.montant));
    text = `${normalizeSearch(textOf(record.description))}\n${normalizeSearch(textOf(record.sousCategorie))}\n${amount}`;
    searchTexts.set(record, text);
  }
  return text;
}

/**
 * A list's search texts joined in one string, a line per field: JavaScriptCore
 * finds a word in one long text far faster than in 100,000 short ones. Terms
 * hold no line break, so a match never spans two fields or two records.
 */
interface SearchIndex {
  records: readonly Transaction[];
  texts: string[];
  joined: string;
  /** Where each record's text ends in `joined`, its line break included. */
  ends: Int32Array;
}

// The list searched is the same from one keystroke to the next: it is indexed once.
let indexed: SearchIndex | undefined;

function searchIndexOf(records: readonly Transaction[]): SearchIndex {
  if (indexed?.records === records) return indexed;
  const texts = records.map(searchTextOf);
  const ends = new Int32Array(texts.length);
  let end = 0;
  for (let i = 0; i < texts.length; i++) ends[i] = end += texts[i].length + 1;
  indexed = { records, texts, joined: texts.join('\n') + '\n', ends };
  return indexed;
}

/** The positions, in order, of the records whose text holds `term`. */
function recordsHolding(index: SearchIndex, term: string): number[] {
  const found: number[] = [];
  let at = 0;
  let record = 0;
  while ((at = index.joined.indexOf(term, at)) >= 0) {
    while (index.ends[record] <= at) record++;
    found.push(record);
    at = index.ends[record];
  }
  return found;
}

/** Positions, in order, of the records whose text holds every term. */
function searchPositions(records: readonly Transaction[], terms: string[]): number[] {
  const index = searchIndexOf(records);
  // The longest term is the rarest as a rule: it is looked for in the whole list, the others only where it was found.
  const [first, ...others] = [...new Set(terms)].sort((a, b) => b.length - a.length);
  let found = recordsHolding(index, first);
  for (const term of others) found = found.filter((i) => index.texts[i].includes(term));
  return found;
}

/** The words of a search; each must appear, literally, in one field. */
export function searchTerms(query: string): string[] {
  return normalizeSearch(query).split(/[\s\u00a0\u202f]+/).filter((term) => term !== '');
}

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
