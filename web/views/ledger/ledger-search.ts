import { formatAmount, stripAccents, textOf, type Transaction } from '../../domain';
import { platform } from '../../platform';
import { PATCH_LIMIT, replacedPlaces } from './ledger-change';

// Odd spaces, the U+2212 minus, and a space or point between digits.
const UNUSUAL = /[\s\u00a0\u202f\u2212]{2,}|[\t\n\r\u00a0\u202f\u2212]|\d[ .]\d/;

/**
 * Text as the search compares it: lower case, without accents, one kind of
 * space, digit groups joined and a decimal point read as a comma, so that
 * "1 234.5" meets "1 234,50 €".
 */
export function normalizeSearch(text: string): string {
  const out = stripAccents(text.toLowerCase());
  // Most texts are plain: only the others pay for the rewriting.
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
 * never spans two fields or two records. An edit patches the index instead of
 * joining 100,000 texts again: the edited records' places are marked stale in
 * `joined` and their new texts kept apart, in `patches`.
 */
interface SearchIndex {
  records: readonly Transaction[];
  joined: string;
  /** Where each record's text ends in `joined`, its line break included. */
  ends: Int32Array;
  /** 1 where `joined` holds a record's former text. */
  stale: Uint8Array | undefined;
  /** The current texts of the stale places, in order of place. */
  patches: Map<number, string>;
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
    return { records: this.records, joined: this.#chunks.join(''), ends: this.#ends, stale: undefined, patches: new Map() };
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
  if (built?.records === records || placesToPatch(records)) return () => {};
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
  const places = placesToPatch(records);
  if (built && places) return (built = patched(built, records, places));
  const builder = builderFor(records);
  builder.work(Infinity);
  return finish(builder);
}

/**
 * The places an edit replaced since the built index, when few enough to
 * patch (counting those patched before); else the index is built afresh, in the background.
 */
function placesToPatch(records: readonly Transaction[]): number[] | undefined {
  return built && replacedPlaces(built.records, records, PATCH_LIMIT - built.patches.size);
}

function patched(index: SearchIndex, records: readonly Transaction[], places: number[]): SearchIndex {
  const stale = index.stale ? index.stale.slice() : new Uint8Array(records.length);
  const patches = new Map(index.patches);
  for (const i of places) {
    stale[i] = 1;
    patches.set(i, folds.record(records[i]));
  }
  // Kept in order of place, so that the records found stay in the list's order.
  return { ...index, records, stale, patches: new Map([...patches].sort(([a], [b]) => a - b)) };
}

/** The positions, in order, of the records whose text holds `term`. */
function recordsHolding(index: SearchIndex, term: string): number[] {
  const { joined, ends, stale } = index;
  const found: number[] = [];
  let at = 0;
  let record = 0;
  while ((at = joined.indexOf(term, at)) >= 0) {
    while (ends[record] <= at) record++;
    if (stale === undefined || stale[record] === 0) found.push(record);
    at = ends[record];
  }
  return stale === undefined ? found : withPatches(found, index.patches, term);
}

/** `found` with the patched records that hold `term`, in order. */
function withPatches(found: number[], patches: Map<number, string>, term: string): number[] {
  const extra: number[] = [];
  for (const [i, text] of patches) if (text.includes(term)) extra.push(i);
  if (extra.length === 0) return found;
  const merged: number[] = [];
  let k = 0;
  for (const i of found) {
    while (k < extra.length && extra[k] < i) merged.push(extra[k++]);
    merged.push(i);
  }
  while (k < extra.length) merged.push(extra[k++]);
  return merged;
}

/**
 * The records among `candidates` (positions in order) whose text holds
 * `term`. One pass along the joined text: the next place of `term` is looked
 * up only once a candidate starts past it, so the text is scanned at most
 * once however many candidates there are.
 */
function holdingAmong(index: SearchIndex, candidates: readonly number[], term: string): number[] {
  const { joined, ends, stale, patches } = index;
  const found: number[] = [];
  let next = -1;
  for (const i of candidates) {
    if (stale?.[i]) {
      if (patches.get(i)!.includes(term)) found.push(i);
      continue;
    }
    const start = i === 0 ? 0 : ends[i - 1];
    if (next < start) {
      next = joined.indexOf(term, start);
      // None left: past every record.
      if (next < 0) next = joined.length;
    }
    if (next < ends[i]) found.push(i);
  }
  return found;
}

// The last search and what it found: typing on narrows it instead of scanning the whole list again.
let last: { index: SearchIndex; terms: readonly string[]; found: number[] } | undefined;

/** Positions, in order, of the records whose text holds every term (at least one). */
export function searchPositions(records: readonly Transaction[], terms: string[]): number[] {
  const index = searchIndexOf(records);
  // The longest term is the rarest as a rule: it is looked for in the whole list, the others only where it was found.
  const sorted = [...new Set(terms)].sort((a, b) => b.length - a.length);
  // Every former word within a new one: what is found now was found then.
  const narrower = last?.index === index && last.terms.every((old) => sorted.some((term) => term.includes(old)));
  let found: number[];
  let others: string[];
  if (narrower) {
    found = last!.found;
    others = sorted.filter((term) => !last!.terms.includes(term));
  } else {
    found = recordsHolding(index, sorted[0]);
    others = sorted.slice(1);
  }
  for (const term of others) found = holdingAmong(index, found, term);
  last = { index, terms: sorted, found };
  return found;
}
