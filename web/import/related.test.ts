import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { CategoryCandidate } from './related';
import { RelatedEntries } from './related';

/** The search as first written: every entry compared with the form. */
function naive(entries: Map<string, CategoryCandidate[]>, form: string) {
  let kept: CategoryCandidate[] | undefined;
  let keptVotes = -1;
  for (const [name, list] of entries) {
    if (name.length < 4 || !(name.includes(form) || form.includes(name))) continue;
    const votes = list.reduce((sum, c) => sum + c.count, 0);
    if (votes > keptVotes) [kept, keptVotes] = [list, votes];
  }
  return kept;
}

// A small alphabet so that names often lie inside one another.
const word = fc.stringMatching(/^[ab ]{1,9}$/).map((s) => s.trim().replace(/ +/g, ' ')).filter((s) => s !== '');

describe('RelatedEntries', () => {
  it('finds the same entry as comparing the form with every entry', () => {
    fc.assert(
      fc.property(
        fc.uniqueArray(fc.tuple(word, fc.integer({ min: 1, max: 4 })), { selector: ([name]) => name, maxLength: 30 }),
        fc.array(word, { minLength: 1, maxLength: 10 }),
        (named, forms) => {
          const entries = new Map(named.map(([name, count]) => [name, [{ panier: name, sousCategorie: '', count }]]));
          const related = new RelatedEntries(entries);
          for (const form of [...forms, ...forms]) expect(related.find(form)).toBe(naive(entries, form));
        },
      ),
      { numRuns: 300 },
    );
  });
});
