// White space here is JavaScript's own: `trim()` and `\s` cover exactly the
// space separators (Zs), tab, LF, VT, FF, CR, U+2028, U+2029 and U+FEFF.

/** The text without combining diacritical marks (U+0300 to U+036F). */
export function stripAccents(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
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
    [lastText, lastValue] = [text, value];
    return value;
  };
}
