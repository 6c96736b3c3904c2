// Most texts are ASCII, which has no accents to decompose: they skip the normalisation.
const NON_ASCII = /[^\u0000-\u007f]/;
const MARKS = /[\u0300-\u036f]/g;

/** The text without accents: decomposed (NFD), then its combining marks (U+0300 to U+036F) removed. */
export function stripAccents(text: string): string {
  return NON_ASCII.test(text) ? text.normalize('NFD').replace(MARKS, '') : text;
}
