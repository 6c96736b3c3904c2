import type { CategoryCandidate } from './learner';

/** Shorter entry names are never found by the fallback search. */
const MIN_NAME_LENGTH = 4;
const GRAM = 3;

interface TrieNode {
  next: Map<string, TrieNode>;
  /** Position of the entry named by the path to this node, or -1. */
  entry: number;
}

/**
 * The fallback search of the learner: among the entries named with at least
 * four characters, those whose name contains the form or lies inside it; the
 * one with the most votes wins, the first seen among equals.
 *
 * Comparing every row with every entry is too slow for large statements, so
 * names inside the form are found with a trie walked from each position, and
 * names containing the form with the postings of the form's rarest trigram.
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
  readonly #trie: TrieNode = { next: new Map(), entry: -1 };
  readonly #postings = new Map<string, number[]>();

  constructor(entries: ReadonlyMap<string, readonly CategoryCandidate[]>) {
    for (const [name, list] of entries) {
      if (name.length < MIN_NAME_LENGTH) continue;
      const position = this.#names.length;
      this.#names.push(name);
      this.#lists.push(list);
      this.#votes.push(list.reduce((sum, c) => sum + c.count, 0));
      this.#addToTrie(name, position);
      this.#addPostings(name, position);
    }
  }

  find(form: string): readonly CategoryCandidate[] | undefined {
    const best = this.#best(form);
    return best < 0 ? undefined : this.#lists[best];
  }

  #best(form: string): number {
    let best = -1;
    const consider = (position: number) => {
      const votes = this.#votes[position];
      if (best < 0 || votes > this.#votes[best] || (votes === this.#votes[best] && position < best)) best = position;
    };
    this.#namesInside(form, consider);
    this.#namesContaining(form, consider);
    return best;
  }

  #namesInside(form: string, found: (position: number) => void): void {
    for (let start = 0; start + MIN_NAME_LENGTH <= form.length; start++) {
      let node: TrieNode | undefined = this.#trie;
      for (let i = start; i < form.length; i++) {
        node = node.next.get(form[i]);
        if (!node) break;
        if (node.entry >= 0) found(node.entry);
      }
    }
  }

  #namesContaining(form: string, found: (position: number) => void): void {
    const candidates = form.length < GRAM ? this.#names.keys() : this.#rarestPostings(form);
    for (const position of candidates) {
      if (this.#names[position].includes(form)) found(position);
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
    let node = this.#trie;
    for (const char of name) {
      let next = node.next.get(char);
      if (!next) node.next.set(char, (next = { next: new Map(), entry: -1 }));
      node = next;
    }
    // Names are distinct, so no other entry ends here.
    node.entry = position;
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
