import { stripAccents, type Transaction } from '../domain';
import { RelatedEntries, type CategoryCandidate } from './related';
import { memoize } from './text';

/** The basket proposed when the history teaches nothing; it teaches nothing either. */
export const UNCATEGORIZED = 'Non catégorisé';

export interface CategoryIndex {
  /** Candidates by normalised form, iterated in first-seen order. */
  readonly entries: ReadonlyMap<string, readonly CategoryCandidate[]>;
  /** The fallback search over `entries`. */
  readonly related: RelatedEntries;
  /** The proposal for each exact form, one shared object: a statement repeats its merchants. */
  readonly exact: ReadonlyMap<string, CategorySuggestion>;
  /** The proposal for each entry the fallback found, shared as the exact ones are; filled as found. */
  readonly suggested: Map<readonly CategoryCandidate[], CategorySuggestion>;
}

export type CategoryStatus = 'auto' | 'suggested' | 'todo';

export interface CategorySuggestion {
  panier: string;
  sousCategorie: string;
  status: CategoryStatus;
}

const AUTO_RATIO = 0.8;

/** Lower-case letters a to z and single spaces: accents go, digits and punctuation split words. */
export function normalizeDescription(description: string): string {
  const lower = description.toLowerCase();
  if (isNormalized(lower)) return lower;
  return stripAccents(lower).replace(/[^a-z]+/g, ' ').trim(); // digits, punctuation and white space alike become one space
}

/** Already words of a to z joined by single spaces: most descriptions, checked without building new texts. */
function isNormalized(text: string): boolean {
  let previousSpace = true; // no leading space
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const space = code === 32;
    if (space ? previousSpace : code < 97 || code > 122) return false;
    previousSpace = space;
  }
  return !previousSpace;
}

// Records restored from old backups may hold anything; only texts teach.
const text = (value: unknown) => (typeof value === 'string' ? value : '');

export function buildCategoryIndex(transactions: readonly Transaction[]): CategoryIndex {
  const entries = new Map<string, CategoryCandidate[]>();
  // A history repeats its merchants.
  const normalize = memoize(normalizeDescription);
  for (const t of transactions) {
    const panier = text(t?.panier);
    const name = normalize(text(t?.description));
    if (panier === '' || panier === UNCATEGORIZED || name === '') continue;
    const sousCategorie = text(t.sousCategorie);
    let candidates = entries.get(name);
    if (!candidates) entries.set(name, (candidates = []));
    const known = candidates.find((c) => c.panier === panier && c.sousCategorie === sousCategorie);
    if (known) known.count++;
    else candidates.push({ panier, sousCategorie, count: 1 });
  }
  const exact = new Map<string, CategorySuggestion>();
  for (const [name, candidates] of entries) {
    const { best, ratio } = bestCandidate(candidates);
    const status = candidates.length === 1 || ratio >= AUTO_RATIO ? 'auto' : 'suggested';
    exact.set(name, Object.freeze({ panier: best.panier, sousCategorie: best.sousCategorie, status }));
  }
  return { entries, related: new RelatedEntries(entries), exact, suggested: new Map() };
}

// The store replaces its list on every change and never edits a record in
// place, so a list's index holds while the list lives: reading a file again
// after a question, or a second file, does not build it again.
const indexes = new WeakMap<readonly Transaction[], CategoryIndex>();

/** `buildCategoryIndex` of the list, built once per list. */
export function categoryIndexOf(transactions: readonly Transaction[]): CategoryIndex {
  let index = indexes.get(transactions);
  if (!index) indexes.set(transactions, (index = buildCategoryIndex(transactions)));
  return index;
}

/** The candidate with the most votes, the first seen among equals, and its share of all votes. */
export function bestCandidate(candidates: readonly CategoryCandidate[]): { best: CategoryCandidate; ratio: number } {
  let best = candidates[0];
  let sum = 0;
  for (const candidate of candidates) {
    sum += candidate.count;
    if (candidate.count > best.count) best = candidate;
  }
  return { best, ratio: best.count / sum };
}

const TODO: CategorySuggestion = Object.freeze({ panier: UNCATEGORIZED, sousCategorie: '', status: 'todo' });

/** The proposal for a description; exact ones are shared, so never change what is returned. */
export function suggestCategory(description: string, index: CategoryIndex): Readonly<CategorySuggestion> {
  const form = normalizeDescription(description);
  if (form === '') return TODO;
  const exact = index.exact.get(form);
  if (exact) return exact;
  const related = index.related.find(form);
  if (!related) return TODO;
  let suggestion = index.suggested.get(related);
  if (!suggestion) {
    const { best } = bestCandidate(related);
    index.suggested.set(related, (suggestion = Object.freeze({ panier: best.panier, sousCategorie: best.sousCategorie, status: 'suggested' })));
  }
  return suggestion;
}
