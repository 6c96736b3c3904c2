import { countedAmount, listCycles, textOf, type Transaction } from '../../domain';
import { PATCH_LIMIT, changedStretch, replacedPlaces } from './ledger-change';

/**
 * What the ledger shows of a whole list besides its rows: the total of its
 * readable amounts, in cents, and the cycles and sub-categories its filters
 * offer, each counted so that an edit takes the old record out and puts the
 * new one in without walking the list again.
 */
export interface LedgerFacets {
  readonly cents: number;
  /** Newest first. */
  readonly cycles: readonly string[];
  readonly cycleCounts: ReadonlyMap<string, number>;
  /** Basket → sub-category → count. */
  readonly subCategoryCounts: ReadonlyMap<unknown, ReadonlyMap<string, number>>;
}

/** The amount in whole cents; 0 for one that is no finite number. */
export const centsOf = (record: Transaction): number => Math.round(countedAmount(record.montant) * 100);

let last: { records: readonly Transaction[]; facets: LedgerFacets } | undefined;

/** The facets of `records`, patched from the last list's when an edit, entry or deletion changed a few of its records. */
export function ledgerFacets(records: readonly Transaction[]): LedgerFacets {
  if (last?.records === records) return last.facets;
  const facets = (last && patched(last.records, last.facets, records)) ?? count(records);
  last = { records, facets };
  return facets;
}

function count(records: readonly Transaction[]): LedgerFacets {
  const counter = new Counter();
  counter.addAll(records);
  return counter.facets();
}

// Edits replace records in place, here and there; an entry or a deletion changes one stretch.
function patched(previous: readonly Transaction[], facets: LedgerFacets, records: readonly Transaction[]): LedgerFacets | undefined {
  if (previous.length === 0) return undefined;
  const places = replacedPlaces(previous, records, PATCH_LIMIT);
  if (places) return patch(facets, places.map((i) => previous[i]), places.map((i) => records[i]));
  const stretch = changedStretch(previous, records, PATCH_LIMIT);
  return stretch && patch(facets, stretch.gone, stretch.came);
}

function patch(facets: LedgerFacets, gone: readonly Transaction[], came: readonly Transaction[]): LedgerFacets {
  const counter = new Counter(facets);
  for (const record of gone) counter.add(record, -1);
  for (const record of came) counter.add(record, 1);
  const sameCycles = counter.cycles.size === facets.cycles.length && facets.cycles.every((cycle) => counter.cycles.has(cycle));
  return counter.facets(sameCycles ? facets.cycles : undefined);
}

/** Counts records in and out; a patch copies the counts it starts from, never changing them. */
class Counter {
  cents: number;
  readonly cycles: Map<string, number>;
  readonly subCategories: Map<unknown, Map<string, number>>;
  // Baskets whose counts are this counter's own copy.
  readonly #copied = new Set<unknown>();

  constructor(from?: LedgerFacets) {
    this.cents = from?.cents ?? 0;
    this.cycles = new Map(from?.cycleCounts);
    this.subCategories = new Map(from?.subCategoryCounts as Map<unknown, Map<string, number>> | undefined);
  }

  add(record: Transaction, step: 1 | -1): void {
    this.cents += step * centsOf(record);
    const cycle = textOf(record.cycle);
    if (cycle !== '') bump(this.cycles, cycle, step);
    this.#addSubCategory(record, step);
  }

  /**
   * Adds a whole list, each run of one cycle counted once: in date order a
   * cycle's records follow each other, and counting 100,000 records one map
   * update at a time held the page's thread when a peer's records arrived.
   */
  addAll(records: readonly Transaction[]): void {
    let cycle = '';
    let run = 0;
    for (const record of records) {
      this.cents += centsOf(record);
      const next = textOf(record.cycle);
      if (next !== cycle) {
        if (cycle !== '') bump(this.cycles, cycle, run);
        cycle = next;
        run = 0;
      }
      run++;
      this.#addSubCategory(record, 1);
    }
    if (cycle !== '') bump(this.cycles, cycle, run);
  }

  #addSubCategory(record: Transaction, step: 1 | -1): void {
    if (typeof record.sousCategorie === 'string' && record.sousCategorie !== '') {
      bump(this.#basket(record.panier), record.sousCategorie, step);
    }
  }

  #basket(panier: unknown): Map<string, number> {
    let counts = this.subCategories.get(panier);
    if (!counts || !this.#copied.has(panier)) {
      this.subCategories.set(panier, (counts = new Map(counts)));
      this.#copied.add(panier);
    }
    return counts;
  }

  facets(cycles?: readonly string[]): LedgerFacets {
    return {
      cents: this.cents,
      // listCycles reads only the label: one record per cycle is enough.
      cycles: cycles ?? listCycles([...this.cycles.keys()].map((cycle) => ({ cycle }) as Transaction)),
      cycleCounts: this.cycles,
      subCategoryCounts: this.subCategories,
    };
  }
}

function bump(counts: Map<string, number>, key: string, step: number): void {
  const count = (counts.get(key) ?? 0) + step;
  if (count === 0) counts.delete(key);
  else counts.set(key, count);
}

const collator = new Intl.Collator('fr');
const sortedSubCategories = new WeakMap<LedgerFacets, Map<string, string[]>>();

/** Sub-categories found in the records (of one basket, if given), in French order. */
export function subCategoriesIn(facets: LedgerFacets, panier: string): string[] {
  let byBasket = sortedSubCategories.get(facets);
  if (!byBasket) sortedSubCategories.set(facets, (byBasket = new Map()));
  let found = byBasket.get(panier);
  if (!found) byBasket.set(panier, (found = findSubCategories(facets, panier)));
  return found;
}

function findSubCategories(facets: LedgerFacets, panier: string): string[] {
  const found = new Set<string>();
  for (const [basket, counts] of facets.subCategoryCounts) {
    if (panier === '' || basket === panier) for (const name of counts.keys()) found.add(name);
  }
  return [...found].sort(collator.compare);
}
