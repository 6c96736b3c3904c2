import { ChildTable } from './children';
import type { CategoryCandidate } from './learner';

/** Shorter entry names are never found by the fallback search. */
const MIN_NAME_LENGTH = 4;
const GRAM = 3;

// Forms and names hold only a to z and spaces, which `code & 31` numbers 1 to 26 and 0.
const symbol = (text: string, i: number) => text.charCodeAt(i) & 31;

/**
 * The fallback search of the learner: among the entries named with at least
 * four characters, those whose name contains the form or lies inside it; the
 * one with the most votes wins, the first seen among equals.
 *
 * Comparing every row with every entry is too slow for large statements, so
 * names inside the form are found with a trie walked from each position, and
 * names containing the form with the postings of the form's rarest trigram.
 * The trie is one table from (node, symbol) to the child node.
 * Built on the first search, once the index is complete.
 */
export class RelatedEntries {
  readonly #entries: ReadonlyMap<string, readonly CategoryCandidate[]>;
  #search?: Search;

  constructor(entries: ReadonlyMap<string, readonly CategoryCandidate[]>) {
    this.#entries = entries;
  }

  /** The candidates of the best related entry, or undefined when none is related. */
  find(form: string): readonly CategoryCandidate[] | undefined {
    this.#search ??= new Search(this.#entries);
    return this.#search.find(form);
  }
}

class Search {
  readonly #names: string[] = [];
  readonly #lists: (readonly CategoryCandidate[])[] = [];
  readonly #votes: number[] = [];
  readonly #children = new ChildTable();
  /** Position of the entry named by the path to each node, or -1; node 0 is the root. */
  readonly #ends: number[] = [-1];
  #longest = 0;
  readonly #postings = new Map<string, number[]>();
  #kept = -1; // the best related entry found so far by the current search

  constructor(entries: ReadonlyMap<string, readonly CategoryCandidate[]>) {
    for (const [name, list] of entries) {
      if (name.length < MIN_NAME_LENGTH) continue;
      const position = this.#names.length;
      this.#names.push(name);
      this.#lists.push(list);
      this.#votes.push(list.reduce((sum, c) => sum + c.count, 0));
      this.#longest = Math.max(this.#longest, name.length);
      this.#addToTrie(name, position);
      this.#addPostings(name, position);
    }
  }

  find(form: string): readonly CategoryCandidate[] | undefined {
    const best = this.#best(form);
    return best < 0 ? undefined : this.#lists[best];
  }

  #best(form: string): number {
    this.#kept = -1;
    this.#namesInside(form);
    this.#namesContaining(form);
    return this.#kept;
  }

  #consider(position: number): void {
    const kept = this.#kept;
    const votes = this.#votes[position];
    if (kept < 0 || votes > this.#votes[kept] || (votes === this.#votes[kept] && position < kept)) this.#kept = position;
  }

  #namesInside(form: string): void {
    for (let start = 0; start + MIN_NAME_LENGTH <= form.length; start++) {
      let node = 0;
      for (let i = start; i < form.length; i++) {
        node = this.#children.get(node, symbol(form, i));
        if (node < 0) break;
        if (this.#ends[node] >= 0) this.#consider(this.#ends[node]);
      }
    }
  }

  #namesContaining(form: string): void {
    if (form.length > this.#longest) return;
    const candidates = form.length < GRAM ? this.#names.keys() : this.#rarestPostings(form);
    for (const position of candidates) {
      if (this.#names[position].includes(form)) this.#consider(position);
    }
  }

  #rarestPostings(form: string): readonly number[] {
    let rarest: readonly number[] | undefined;
    for (let i = 0; i + GRAM <= form.length; i++) {
      const postings = this.#postings.get(form.slice(i, i + GRAM));
      if (!postings) return [];
      if (!rarest || postings.length < rarest.length) rarest = postings;
    }
    return rarest ?? [];
  }

  #addToTrie(name: string, position: number): void {
    let node = 0;
    for (let i = 0; i < name.length; i++) {
      let child = this.#children.get(node, symbol(name, i));
      if (child < 0) {
        child = this.#ends.push(-1) - 1;
        this.#children.set(node, symbol(name, i), child);
      }
      node = child;
    }
    // Names are distinct, so no other entry ends here.
    this.#ends[node] = position;
  }

  #addPostings(name: string, position: number): void {
    for (let i = 0; i + GRAM <= name.length; i++) {
      const gram = name.slice(i, i + GRAM);
      const postings = this.#postings.get(gram);
      if (!postings) this.#postings.set(gram, [position]);
      else if (postings[postings.length - 1] !== position) postings.push(position);
    }
  }
}
