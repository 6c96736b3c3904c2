import { ChildTable } from './children';

/** A basket and sub-category the history taught for one normalised description. */
export interface CategoryCandidate {
  panier: string;
  sousCategorie: string;
  /** Teaching transactions with this normalised form and exactly this pair. */
  count: number;
}

/** Shorter entry names are never found by the fallback search. */
const MIN_NAME_LENGTH = 4;
const GRAM = 3;

// Forms and names hold only a to z and spaces, which `code & 31` numbers 1 to 26 and 0.
const symbol = (text: string, i: number) => text.charCodeAt(i) & 31;
// Three symbols of five bits make a number: looking up a trigram copies no text out.
const gramAt = (text: string, i: number) => (symbol(text, i) << 10) | (symbol(text, i + 1) << 5) | symbol(text, i + 2);

/**
 * The fallback search of the learner: among the entries named with at least
 * four characters, those whose name contains the form or lies inside it; the
 * one with the most votes wins, the first seen among equals.
 *
 * Comparing every row with every entry is too slow for large statements, so
 * names inside the form are found in one pass with an Aho-Corasick automaton,
 * and names containing the form with the postings of the form's rarest trigram.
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
  readonly #parents: number[] = [0];
  readonly #symbols: number[] = [0];
  readonly #depths: number[] = [0];
  /** Node of the longest proper suffix of each node's path that is also a path. */
  readonly #fails: number[] = [0];
  /** Best entry among the names that end each node's path, or -1. */
  readonly #bestEnding: number[] = [-1];
  /** The symbols each node has a child by, one bit each: a move never looks up an edge that is not there. */
  readonly #childSymbols: number[] = [0];
  // Most moves fall back to the root: its children by plain index skip the hashing.
  readonly #rootChildren = new Int32Array(32).fill(-1);
  #longest = 0;
  /** Positions of the names holding each trigram, by the trigram's number. */
  readonly #postings = new Map<number, number[]>();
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
    this.#linkSuffixes();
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
    if (this.#better(position, this.#kept)) this.#kept = position;
  }

  /** More votes, or as many and seen first; -1 is no entry. */
  #better(position: number, than: number): boolean {
    if (position < 0) return false;
    if (than < 0) return true;
    const [votes, others] = [this.#votes[position], this.#votes[than]];
    return votes > others || (votes === others && position < than);
  }

  #namesInside(form: string): void {
    let node = 0;
    for (let i = 0; i < form.length; i++) {
      node = this.#step(node, symbol(form, i));
      this.#consider(this.#bestEnding[node]);
    }
  }

  /** The automaton's move: the longest suffix of the path plus the symbol that is a path. */
  #step(node: number, next: number): number {
    for (; node !== 0; node = this.#fails[node]) {
      if ((this.#childSymbols[node] >>> next) & 1) return this.#children.get(node, next);
    }
    return Math.max(this.#rootChildren[next], 0);
  }

  // Parents before children: a node's suffix link leads to a shallower node.
  #linkSuffixes(): void {
    const nodes = this.#depths.map((_, node) => node).sort((a, b) => this.#depths[a] - this.#depths[b]);
    for (const node of nodes) {
      if (node === 0) continue;
      const parent = this.#parents[node];
      const fail = parent === 0 ? 0 : this.#step(this.#fails[parent], this.#symbols[node]);
      this.#fails[node] = fail;
      const [own, inherited] = [this.#ends[node], this.#bestEnding[fail]];
      this.#bestEnding[node] = this.#better(own, inherited) ? own : inherited;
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
      const postings = this.#postings.get(gramAt(form, i));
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
        this.#childSymbols[node] |= 1 << symbol(name, i);
        if (node === 0) this.#rootChildren[symbol(name, i)] = child;
        this.#parents.push(node);
        this.#symbols.push(symbol(name, i));
        this.#depths.push(i + 1);
        this.#fails.push(0);
        this.#bestEnding.push(-1);
        this.#childSymbols.push(0);
      }
      node = child;
    }
    // Names are distinct, so no other entry ends here.
    this.#ends[node] = position;
  }

  #addPostings(name: string, position: number): void {
    for (let i = 0; i + GRAM <= name.length; i++) {
      const gram = gramAt(name, i);
      const postings = this.#postings.get(gram);
      if (!postings) this.#postings.set(gram, [position]);
      else if (postings[postings.length - 1] !== position) postings.push(position);
    }
  }
}
