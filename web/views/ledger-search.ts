import { formatAmount, textOf, type Transaction } from '../domain';
import { platform } from '../platform';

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

/** The words of a search; each must appear, literally, in one field. */
export function searchTerms(query: string): string[] {
  return normalizeSearch(query).split(/[\s\u00a0\u202f]+/).filter((term) => term !== '');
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

/**
 * Search forms by raw value: descriptions, sub-categories and amounts repeat a
 * lot, so each distinct one is folded once. A record's whole text is kept
 * too, so that a list changed by an edit only joins texts already made.
 */
class Folds {
  readonly #texts = new Map<string, string>();
  readonly #amounts = new Map<number, string>();
  readonly #records = new WeakMap<Transaction, string>();

  get size(): number {
    return this.#texts.size + this.#amounts.size;
  }

  /** The record's three lines; records never change in place, so it is kept for the record's life. */
  record(record: Transaction): string {
    let text = this.#records.get(record);
    if (text === undefined) {
      text = `${this.text(record.description)}\n${this.text(record.sousCategorie)}\n${this.amount(record.montant)}`;
      this.#records.set(record, text);
    }
    return text;
  }

  text(value: unknown): string {
    const raw = textOf(value);
    let folded = this.#texts.get(raw);
    if (folded === undefined) this.#texts.set(raw, (folded = normalizeSearch(raw)));
    return folded;
  }

  amount(value: unknown): string {
    if (typeof value !== 'number') return this.text(value);
    let folded = this.#amounts.get(value);
    if (folded === undefined) this.#amounts.set(value, (folded = amountForSearch(value)));
    return folded;
  }
}

/**
 * A list's search texts joined in one string, a line per field (description,
 * sub-category, amount as shown): JavaScriptCore finds a word in one long text
 * far faster than in 100,000 short ones. Terms hold no line break, so a match
 * never spans two fields or two records.
 */
interface SearchIndex {
  records: readonly Transaction[];
  joined: string;
  /** Where each record's text ends in `joined`, its line break included. */
  ends: Int32Array;
}

// Records between two looks at the clock.
const STRIDE = 256;

/** Builds a list's index a slice at a time. */
class IndexBuilder {
  readonly #ends: Int32Array;
  readonly #chunks: string[] = [];
  #next = 0;
  #end = 0;

  constructor(
    readonly records: readonly Transaction[],
    readonly folds: Folds,
  ) {
    this.#ends = new Int32Array(records.length);
  }

  /** Indexes records until `deadline` (a `performance.now()` time) passes; true once every record is in. */
  work(deadline: number): boolean {
    const { records, folds } = this;
    const parts: string[] = [];
    while (this.#next < records.length) {
      const stop = Math.min(records.length, this.#next + STRIDE);
      for (let i = this.#next; i < stop; i++) {
        const text = folds.record(records[i]);
        parts.push(text);
        this.#ends[i] = this.#end += text.length + 1;
      }
      this.#next = stop;
      if (performance.now() >= deadline) break;
    }
    if (parts.length > 0) this.#chunks.push(parts.join('\n') + '\n');
    return this.#next === records.length;
  }

  index(): SearchIndex {
    return { records: this.records, joined: this.#chunks.join(''), ends: this.#ends };
  }
}

// A slice of building, short enough that a frame or a keystroke barely waits for it.
const SLICE_MS = 4;

let built: SearchIndex | undefined;
let folds = new Folds();
let building: IndexBuilder | undefined;

// Values no longer in the list stay cached until they outnumber the list's own.
const SPARE_FOLDS = 1024;

function builderFor(records: readonly Transaction[]): IndexBuilder {
  if (building?.records !== records) {
    if (folds.size > 2 * 3 * records.length + SPARE_FOLDS) folds = new Folds();
    building = new IndexBuilder(records, folds);
  }
  return building;
}

function finish(builder: IndexBuilder): SearchIndex {
  built = builder.index();
  building = undefined;
  return built;
}

/**
 * Builds the index of `records` in the background, in short slices from the
 * next painted frame on, so that the first keystroke finds it ready. Returns
 * what stops the slices (the work done is kept for the next call with the
 * same list).
 */
export function prepareSearch(records: readonly Transaction[]): () => void {
  if (built?.records === records) return () => {};
  const builder = builderFor(records);
  let stopped = false;
  const slice = () => {
    if (stopped || building !== builder) return;
    if (builder.work(performance.now() + SLICE_MS)) finish(builder);
    else platform.setTimeout(slice, 0);
  };
  platform.afterNextPaint(slice);
  return () => {
    stopped = true;
  };
}

/** The index of `records`, finished at once if the background has not got there. */
function searchIndexOf(records: readonly Transaction[]): SearchIndex {
  if (built?.records === records) return built;
  const builder = builderFor(records);
  builder.work(Infinity);
  return finish(builder);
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

const textAt = (index: SearchIndex, i: number) => index.joined.slice(i === 0 ? 0 : index.ends[i - 1], index.ends[i]);

/** Positions, in order, of the records whose text holds every term (at least one). */
export function searchPositions(records: readonly Transaction[], terms: string[]): number[] {
  const index = searchIndexOf(records);
  // The longest term is the rarest as a rule: it is looked for in the whole list, the others only where it was found.
  const [first, ...others] = [...new Set(terms)].sort((a, b) => b.length - a.length);
  let found = recordsHolding(index, first);
  for (const term of others) found = found.filter((i) => textAt(index, i).includes(term));
  return found;
}
