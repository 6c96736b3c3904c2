import { describe, expect, it } from 'vitest';
import { cycleSpanText, targetsText } from './intro';

describe('the first start’s explanation', () => {
  it.each([
    [27, 'du 27 d’un mois au 26 du suivant'],
    [2, 'du 2 d’un mois au 1 du suivant'],
    [1, 'du 1er au dernier jour de chaque mois'],
  ])('a cycle starting on the %i runs %s', (day, text) => {
    expect(cycleSpanText(day)).toBe(text);
  });

  it('names each budget basket’s target, a missing or odd one as 0', () => {
    expect(targetsText({ cibles: { Besoin: 50, Envie: 17.5, Épargne: 'x' as unknown as number } })).toBe(
      'Besoin 50 %, Envie 17,5 %, Développement 0 %, Épargne 0 %',
    );
  });
});
