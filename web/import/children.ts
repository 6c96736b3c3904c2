/**
 * The trie's edges: child node by (node, symbol), as open addressing over two
 * typed arrays. A `Map` lookup per character was the top cost of the search.
 */
export class ChildTable {
  #keys = new Int32Array(1024); // key + 1, so that 0 marks a free slot
  #children = new Int32Array(1024);
  #shift = 22; // 32 minus the bits of a slot number
  #size = 0;

  /** The child of `node` by `symbol` (0 to 31), or -1. */
  get(node: number, symbol: number): number {
    const key = node * 32 + symbol + 1;
    const mask = this.#keys.length - 1;
    for (let slot = this.#slot(key); ; slot = (slot + 1) & mask) {
      const found = this.#keys[slot];
      if (found === key) return this.#children[slot];
      if (found === 0) return -1;
    }
  }

  set(node: number, symbol: number, child: number): void {
    if (2 * (this.#size + 1) > this.#keys.length) this.#grow();
    this.#put(node * 32 + symbol + 1, child);
  }

  #put(key: number, child: number): void {
    const mask = this.#keys.length - 1;
    let slot = this.#slot(key);
    while (this.#keys[slot] !== 0 && this.#keys[slot] !== key) slot = (slot + 1) & mask;
    if (this.#keys[slot] === 0) this.#size++;
    this.#keys[slot] = key;
    this.#children[slot] = child;
  }

  // Fibonacci hashing: the high bits of the product spread consecutive keys.
  #slot(key: number): number {
    return Math.imul(key, 0x9e3779b1) >>> this.#shift;
  }

  #grow(): void {
    const [keys, children] = [this.#keys, this.#children];
    this.#keys = new Int32Array(keys.length * 2);
    this.#children = new Int32Array(keys.length * 2);
    this.#shift--;
    this.#size = 0;
    for (let slot = 0; slot < keys.length; slot++) if (keys[slot] !== 0) this.#put(keys[slot], children[slot]);
  }
}
