import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { Transaction } from '../domain';
import { UNCATEGORIZED, bestCandidate, buildCategoryIndex, normalizeDescription, suggestCategory } from './learner';

const tx = (description: string, panier: string, sousCategorie = ''): Transaction =>
  ({ id: description, date: '2024-03-01', cycle: '2024 mars', description, montant: -1, panier, sousCategorie });

/** A history voting `count` times for each (description, basket, sub-category). */
const history = (...votes: [string, string, string, number][]) =>
  votes.flatMap(([description, panier, sous, count]) => Array.from({ length: count }, () => tx(description, panier, sous)));

describe('normalizeDescription', () => {
  it.each([
    ["CARTE 12/03 Café de l'Été", 'carte cafe de l ete'],
    ['Amazon.fr/Ab12cd', 'amazon fr ab cd'],
    ['UBER TRIP 4411', 'uber trip'],
    ['Uber-Trip', 'uber trip'],
    ['12/03 - 45,00 €', ''],
    ['  Straße\u00a0\u202fæon  ', 'stra e on'],
    ['ÉCOLE\tNAÏVE\n', 'ecole naive'],
    ['', ''],
  ])('%j gives %j', (description, form) => {
    expect(normalizeDescription(description)).toBe(form);
  });

  // The rules in order, without the shortcut for ASCII text.
  const byRules = (text: string) =>
    text.toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[^a-z]+/g, ' ').trim();

  it('gives the form of the rules, for ASCII text and any other', () => {
    const char = fc.oneof(fc.string({ unit: 'binary-ascii', maxLength: 1 }), fc.constantFrom('é', 'É', 'ß', '\u212a', '\u0130', '\u0301', '\u00a0', 'ﬁ'));
    const text = fc.oneof(
      fc.array(char, { maxLength: 20 }).map((chars) => chars.join('')),
      fc.string({ unit: 'binary' }),
      // Near the form already, so that the shortcut for it is taken and missed by one character.
      fc.stringMatching(/^[a-zA-Z ]{0,12}[a-z]?$/),
    );
    fc.assert(
      fc.property(text, (description) => {
        expect(normalizeDescription(description)).toBe(byRules(description));
      }),
      { numRuns: 2000 },
    );
  });
});

describe('buildCategoryIndex', () => {
  it('keeps entries and candidates in first-seen order and counts exact pairs', () => {
    const index = buildCategoryIndex([
      tx('UBER TRIP 4411', 'Besoin', 'Transport'),
      tx('Netflix', 'Envie', 'Abonnement'),
      tx('Uber-Trip', 'Besoin', 'Transport'),
      tx('uber trip', 'Envie', 'Sortie'),
      tx('Netflix', 'Envie', 'abonnement'),
    ]);
    expect([...index.entries]).toEqual([
      ['uber trip', [{ panier: 'Besoin', sousCategorie: 'Transport', count: 2 }, { panier: 'Envie', sousCategorie: 'Sortie', count: 1 }]],
      ['netflix', [{ panier: 'Envie', sousCategorie: 'Abonnement', count: 1 }, { panier: 'Envie', sousCategorie: 'abonnement', count: 1 }]],
    ]);
  });

  it('learns nothing from uncategorised, basket-less, description-less or wrong-shaped records', () => {
    const odd = [
      tx('Netflix', UNCATEGORIZED, 'Abonnement'),
      tx('Netflix', ''),
      tx('12/03 4411', 'Envie'),
      null,
      { description: 42, panier: 'Envie' },
      { description: 'Netflix', panier: 7 },
      { description: 'Netflix', montant: 'abc' },
      { panier: 'Envie', sousCategorie: 'Sortie' },
      { description: ['Netflix'], panier: 'Envie' },
    ] as unknown as Transaction[];
    expect(buildCategoryIndex(odd).entries.size).toBe(0);
  });

  it('reads a missing sub-category as empty and lets every basket teach', () => {
    const index = buildCategoryIndex([{ description: 'Salaire ACME', panier: 'Revenus' } as Transaction, tx('Virement livret', 'Hors budget', 'Transfert')]);
    expect(suggestCategory('Salaire ACME', index)).toEqual({ panier: 'Revenus', sousCategorie: '', status: 'auto' });
    expect(suggestCategory('VIREMENT LIVRET', index)).toEqual({ panier: 'Hors budget', sousCategorie: 'Transfert', status: 'auto' });
  });
});

describe('bestCandidate', () => {
  it('takes the most votes, the first seen among equals, without reordering the list', () => {
    const list = [
      { panier: 'Envie', sousCategorie: 'Sortie', count: 2 },
      { panier: 'Besoin', sousCategorie: 'Alimentation', count: 3 },
      { panier: 'Besoin', sousCategorie: 'Santé', count: 3 },
    ];
    const copy = structuredClone(list);
    expect(bestCandidate(list)).toEqual({ best: list[1], ratio: 3 / 8 });
    expect(list).toEqual(copy);
  });
});

describe('suggestCategory', () => {
  it.each<[string, [string, string, string, number][], string, [string, string, string]]>([
    ['one candidate', [['Netflix', 'Envie', 'Abonnement', 1]], 'NETFLIX', ['Envie', 'Abonnement', 'auto']],
    ['a share of 0.8', [['Lidl', 'Besoin', 'Alimentation', 4], ['Lidl', 'Envie', 'Sortie', 1]], 'Lidl', ['Besoin', 'Alimentation', 'auto']],
    ['a share of 0.75', [['Lidl', 'Besoin', 'Alimentation', 3], ['Lidl', 'Envie', 'Sortie', 1]], 'Lidl', ['Besoin', 'Alimentation', 'suggested']],
    ['a tie', [['Lidl', 'Envie', 'Sortie', 2], ['Lidl', 'Besoin', 'Alimentation', 2]], 'Lidl', ['Envie', 'Sortie', 'suggested']],
    ['an exact match against more votes elsewhere', [['paypal', 'Envie', 'Shopping', 9], ['netflix paypal', 'Envie', 'Abonnement', 1]], 'Netflix PayPal', ['Envie', 'Abonnement', 'auto']],
    ['a three-letter entry, exactly', [['Bar', 'Envie', 'Sortie', 1]], 'BAR 12', ['Envie', 'Sortie', 'auto']],
  ])('%s', (_, votes, description, [panier, sousCategorie, status]) => {
    expect(suggestCategory(description, buildCategoryIndex(history(...votes)))).toEqual({ panier, sousCategorie, status });
  });

  it.each<[string, [string, string, string, number][], string, [string, string, string]]>([
    ['the entry with the most votes inside the form', [['Netflix', 'Envie', 'Abonnement', 5], ['PayPal', 'Envie', 'Shopping', 9]], 'NETFLIX PAYPAL', ['Envie', 'Shopping', 'suggested']],
    ['the first-seen entry on equal votes', [['Netflix', 'Envie', 'Abonnement', 9], ['PayPal', 'Envie', 'Shopping', 9]], 'NETFLIX PAYPAL', ['Envie', 'Abonnement', 'suggested']],
    ['votes summed over all candidates of an entry', [['PayPal', 'Envie', 'Shopping', 9], ['Netflix', 'Envie', 'Abonnement', 5], ['Netflix', 'Besoin', 'Abonnement', 5]], 'netflix paypal', ['Envie', 'Abonnement', 'suggested']],
    ['a single related candidate, never auto', [['Carrefour City', 'Besoin', 'Alimentation', 1]], 'Carrefour', ['Besoin', 'Alimentation', 'suggested']],
    ['a one-letter form inside a longer name', [['Carrefour City', 'Besoin', 'Alimentation', 1]], '12 Y', ['Besoin', 'Alimentation', 'suggested']],
    ['a name inside a word, not at word bounds', [['Uber', 'Besoin', 'Transport', 1]], 'SUBERBE', ['Besoin', 'Transport', 'suggested']],
    ['no three-letter name', [['Bar', 'Envie', 'Sortie', 1]], 'BAR DU PORT', [UNCATEGORIZED, '', 'todo']],
    ['nothing related', [['Netflix', 'Envie', 'Abonnement', 1]], 'Boulangerie', [UNCATEGORIZED, '', 'todo']],
    ['an empty form', [['Netflix', 'Envie', 'Abonnement', 1]], '12/03 -', [UNCATEGORIZED, '', 'todo']],
  ])('falls back to %s', (_, votes, description, [panier, sousCategorie, status]) => {
    expect(suggestCategory(description, buildCategoryIndex(history(...votes)))).toEqual({ panier, sousCategorie, status });
  });

  it('proposes nothing from an empty history', () => {
    expect(suggestCategory('Netflix', buildCategoryIndex([]))).toEqual({ panier: UNCATEGORIZED, sousCategorie: '', status: 'todo' });
  });
});
