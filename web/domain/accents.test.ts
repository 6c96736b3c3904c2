import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { stripAccents } from './accents';

describe('stripAccents', () => {
  it.each([
    ['Café de l’Été', 'Cafe de l’Ete'],
    ['ÉCOLE NAÏVE', 'ECOLE NAIVE'],
    ['Terminé', 'Termine'],
    ['e\u0301', 'e'],
    ['\u212b', 'A'],
    // No canonical decomposition: kept.
    ['Straße æ ﬁ', 'Straße æ ﬁ'],
    ['−1\u202f234,50 €', '−1\u202f234,50 €'],
    ['', ''],
  ])('%j → %j', (text, stripped) => {
    expect(stripAccents(text)).toBe(stripped);
  });

  it('gives the decomposed text without marks, ASCII or not', () => {
    const char = fc.oneof(fc.string({ unit: 'binary-ascii', maxLength: 1 }), fc.constantFrom('é', 'Ç', '\u0301', '\u0130', 'ǅ'));
    fc.assert(
      fc.property(fc.oneof(fc.array(char).map((chars) => chars.join('')), fc.string({ unit: 'binary' })), (text) => {
        expect(stripAccents(text)).toBe(text.normalize('NFD').replace(/[\u0300-\u036f]/g, ''));
      }),
    );
  });
});
