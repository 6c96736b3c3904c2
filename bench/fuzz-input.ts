// Seeded random choices and text mutations shared by the fuzz scripts.

/** A small seeded generator (mulberry32), so that a run can be repeated from its seed. */
export class Random {
  #state: number;

  constructor(seed: number) {
    this.#state = seed >>> 0;
  }

  next(): number {
    let t = (this.#state = (this.#state + 0x6d2b79f5) >>> 0);
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  }

  below(n: number): number {
    return Math.floor(this.next() * n);
  }

  chance(p: number): boolean {
    return this.next() < p;
  }

  pick<T>(list: readonly T[]): T {
    return list[this.below(list.length)];
  }
}

/** One edit of the kind that damages a file: insert, delete, repeat, cut, splice. */
export function mutate(random: Random, text: string, pieces: readonly string[], others: readonly string[]): string {
  const at = random.below(text.length + 1);
  switch (random.below(7)) {
    case 0:
      return text.slice(0, at) + random.pick(pieces) + text.slice(at);
    case 1:
      return text.slice(0, at) + text.slice(at + 1 + random.below(8));
    case 2:
      return text.slice(0, at) + random.pick(pieces) + text.slice(at + 1);
    case 3: {
      const end = at + random.below(200);
      return text.slice(0, end) + text.slice(at, end) + text.slice(at);
    }
    case 4:
      return text.slice(0, at);
    case 5: {
      const other = random.pick(others);
      return text.slice(0, at) + other.slice(random.below(other.length + 1));
    }
    default:
      return text.slice(0, at) + String.fromCharCode(random.below(0x10000)) + text.slice(at);
  }
}

/** The UTF-8 bytes of a text read back as Latin-1, as a file saved twice over gives. */
export const doubleEncoded = (text: string) => Buffer.from(text, 'utf8').toString('latin1');

/** Random bytes as the page reads a file: UTF-8, malformed sequences as U+FFFD, a leading BOM dropped. */
export function randomBytesText(random: Random, maxLength: number): string {
  const bytes = new Uint8Array(random.below(maxLength + 1));
  for (let i = 0; i < bytes.length; i++) bytes[i] = random.below(256);
  return new TextDecoder().decode(bytes);
}

/** Prints figures of one fuzz run. */
export function report(name: string, tried: number, failures: number, ms: number): void {
  console.log(`${name}: ${tried.toLocaleString('en')} inputs, ${failures} failures, ${(ms / 1000).toFixed(1)} s, ${Math.round((tried / ms) * 1000).toLocaleString('en')} inputs/s`);
}
