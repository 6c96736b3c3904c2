// White space here is JavaScript's own: `trim()` and `\s` cover exactly the
// space separators (Zs), tab, LF, VT, FF, CR, U+2028, U+2029 and U+FEFF.

/** The text without combining diacritical marks (U+0300 to U+036F). */
export function stripAccents(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}
