// White space here is JavaScript's own: `trim()` and `\s` cover exactly the
// space separators (Zs), tab, LF, VT, FF, CR, U+2028, U+2029 and U+FEFF.

const WHITE_SPACE = /\s/;

/** Whether the character at `at` is white space; ASCII is told without the pattern. */
export function isSpaceAt(text: string, at: number): boolean {
  const code = text.charCodeAt(at);
  return code <= 0x20 ? code === 0x20 || (code >= 0x09 && code <= 0x0d) : code > 0x7f && WHITE_SPACE.test(text[at]);
}

/** `compute` remembered for each text it was given. */
export function memoize<T>(compute: (text: string) => T): (text: string) => T {
  const known = new Map<string, T>();
  // Statement rows come in runs: comparing with the text before skips hashing a fresh slice.
  let lastText: string | undefined;
  let lastValue!: T;
  return (text) => {
    if (text === lastText) return lastValue;
    let value = known.get(text);
    if (value === undefined) known.set(text, (value = compute(text)));
    lastText = text;
    lastValue = value;
    return value;
  };
}

const NAMED_ENTITIES: Readonly<Record<string, string>> = Object.freeze({
  amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0',
});
const ENTITY = /&(?:#(\d{1,7})|#[xX]([0-9a-fA-F]{1,6})|([a-zA-Z]{2,6}));/g;

function entityText(whole: string, decimal?: string, hex?: string, name?: string): string {
  if (name !== undefined) return Object.hasOwn(NAMED_ENTITIES, name) ? NAMED_ENTITIES[name] : whole;
  const code = decimal !== undefined ? Number(decimal) : parseInt(hex!, 16);
  // Surrogates and code zero stand for no character.
  return code === 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) ? whole : String.fromCodePoint(code);
}

/** "McDonald&#39;s" as "McDonald's", "H&amp;M" as "H&M"; unknown entities stay as written. */
export function decodeEntities(text: string): string {
  return text.includes('&') ? text.replace(ENTITY, entityText) : text;
}
