import { describe, expect, it } from 'vitest';
import { summarizeCycle, type BudgetLine } from './summary';
import { DEFAULT_CONFIG, type Transaction } from './vocabulary';

const CYCLE = '2025 mars';
let nextId = 0;

function tx(panier: string, montant: number, sousCategorie = '', cycle = CYCLE): Transaction {
  nextId += 1;
  return { id: String(nextId), date: '2025-03-10', cycle, description: '', montant, panier, sousCategorie };
}

const summarize = (transactions: Transaction[], config = DEFAULT_CONFIG) =>
  summarizeCycle(transactions, CYCLE, config);

const line = (transactions: Transaction[], panier: string, config = DEFAULT_CONFIG): BudgetLine =>
  summarize(transactions, config).budget.find((l) => l.panier === panier)!;

describe('summarizeCycle', () => {
  it('gives the empty summary for a cycle without transactions', () => {
    const summary = summarizeCycle([tx('Revenus', 2000, '', '2025 avril')], CYCLE, DEFAULT_CONFIG);
    expect(summary).toEqual({
      cycle: CYCLE,
      revenus: 0,
      depenses: 0,
      besoin: 0,
      envie: 0,
      dev: 0,
      impots: 0,
      epargneBrute: 0,
      utilisationEpargne: 0,
      epargneNette: 0,
      capacite: 0,
      tauxEpargne: 0,
      solde: 0,
      budget: ['Besoin', 'Envie', 'Développement', 'Épargne'].map((panier, i) => ({
        panier,
        reel: 0,
        reelPct: 0,
        ciblePct: [35, 20, 10, 35][i],
        cibleEur: 0,
        ecart: 0,
        bon: true,
      })),
      topSousCategories: [],
      nbTransactions: 0,
    });
  });

  it('keeps its fields in the documented order', () => {
    expect(Object.keys(summarize([]))).toEqual([
      'cycle', 'revenus', 'depenses', 'besoin', 'envie', 'dev', 'impots', 'epargneBrute',
      'utilisationEpargne', 'epargneNette', 'capacite', 'tauxEpargne', 'solde', 'budget',
      'topSousCategories', 'nbTransactions',
    ]);
    expect(Object.keys(summarize([]).budget[0])).toEqual([
      'panier', 'reel', 'reelPct', 'ciblePct', 'cibleEur', 'ecart', 'bon',
    ]);
  });

  it('uses only the transactions whose cycle label matches exactly', () => {
    const summary = summarize([
      tx('Revenus', 1000),
      tx('Revenus', 500, '', '2025 Mars'),
      tx('Revenus', 500, '', '2025 avril'),
      tx('Revenus', 500, '', ''),
    ]);
    expect([summary.revenus, summary.nbTransactions]).toEqual([1000, 1]);
  });

  it('nets refunds within a spending basket and compares it with its target', () => {
    const transactions = [tx('Revenus', 2000), tx('Besoin', -700), tx('Besoin', 100)];
    const summary = summarize(transactions);
    expect([summary.besoin, summary.depenses, summary.capacite, summary.solde]).toEqual([600, 600, 1400, 1400]);
    expect(line(transactions, 'Besoin')).toEqual({
      panier: 'Besoin', reel: 600, reelPct: 30, ciblePct: 35, cibleEur: 700, ecart: -100, bon: true,
    });
  });

  it('shows a basket whose refunds outweigh its spending as a positive figure', () => {
    expect(summarize([tx('Envie', -50), tx('Envie', 80)]).envie).toBe(30);
  });

  it('nets savings taken back against savings paid in', () => {
    const transactions = [
      tx('Revenus', 2000),
      tx('Épargne', -500),
      tx('Hors budget', 200, 'Utilisation épargne'),
      tx('Hors budget', 300, 'Transfert'),
      tx('Hors budget', -50, 'Impôts'),
    ];
    const summary = summarize(transactions);
    expect(summary).toMatchObject({
      epargneBrute: 500, utilisationEpargne: 200, epargneNette: 300, tauxEpargne: 0.15,
      impots: 0, depenses: 0, solde: 1950,
    });
    expect(line(transactions, 'Épargne')).toEqual({
      panier: 'Épargne', reel: 300, reelPct: 15, ciblePct: 35, cibleEur: 700, ecart: -400, bon: false,
    });
  });

  it('divides by 1 when there is no income', () => {
    const transactions = [tx('Besoin', -250)];
    expect(summarize(transactions)).toMatchObject({ tauxEpargne: 0, capacite: -250 });
    expect(line(transactions, 'Besoin')).toMatchObject({ reelPct: 25000, cibleEur: 0, ecart: 250, bon: false });
  });

  it('keeps the sign of a negative income', () => {
    const transactions = [tx('Revenus', -100), tx('Besoin', -50)];
    expect(summarize(transactions)).toMatchObject({ revenus: -100, tauxEpargne: 0 });
    expect(line(transactions, 'Besoin')).toMatchObject({ reelPct: -50, cibleEur: -35, ecart: 85 });
  });

  it.each([
    [1000, -125, 13],
    [1000, -124.9, 12],
    [-1000, -125, -12],
  ])('rounds reelPct halves toward +∞ (income %d, spending %d → %d)', (revenus, besoin, pct) => {
    expect(line([tx('Revenus', revenus), tx('Besoin', besoin)], 'Besoin').reelPct).toBe(pct);
  });

  it.each([
    ['Besoin', -350, true],
    ['Besoin', -350.01, false],
    ['Épargne', -350, true],
    ['Épargne', -349.99, false],
  ])('judges %s at %d against a 35 %% target of 1000: bon %s', (panier, montant, bon) => {
    expect(line([tx('Revenus', 1000), tx(panier, montant)], panier).bon).toBe(bon);
  });

  it.each([
    ['absent', {}],
    ['null', { cibles: null }],
  ])('counts every target as 0 when cibles is %s', (_, config) => {
    const budget = summarize([tx('Revenus', 1000)], config as never).budget;
    expect(budget.map((l) => [l.ciblePct, l.cibleEur])).toEqual([[0, 0], [0, 0], [0, 0], [0, 0]]);
  });

  it.each([
    ['35', 35],
    [' 12.5 ', 12.5],
    ['abc', 0],
    [null, 0],
    [Infinity, 0],
    [{}, 0],
  ])('reads a target of %j as amounts are read: %d %%', (cible, pct) => {
    const besoin = line([tx('Revenus', 1000)], 'Besoin', { cibles: { Besoin: cible } } as never);
    expect([besoin.ciblePct, besoin.cibleEur]).toEqual([pct, pct * 10]);
  });

  it('keeps taxes out of spending and the budget lines', () => {
    const base = [tx('Revenus', 2000), tx('Besoin', -300)];
    const without = summarize(base);
    const withTaxes = summarize([...base, tx('Impôts', -400)]);
    expect(withTaxes).toEqual({ ...without, impots: 400, solde: without.solde - 400, nbTransactions: 3 });
  });

  it('counts other baskets in the balance only', () => {
    const summary = summarize([tx('Non catégorisé', -40), tx('Divers', 10), tx('Hors budget', -5, 'LMNP')]);
    expect(summary).toEqual({ ...summarize([]), solde: -35, nbTransactions: 3 });
  });
});

describe('summarizeCycle top spending groups', () => {
  const top = (transactions: Transaction[]) =>
    summarize(transactions).topSousCategories.map((g) => [g.panier, g.label, g.total]);

  it('groups negative spending by basket and sub-category, the basket naming unlabelled ones', () => {
    expect(
      top([
        tx('Envie', -30, 'IT'),
        tx('Développement', -50, 'IT'),
        tx('Besoin', -20),
        tx('Envie', -15, 'IT'),
        tx('Besoin', -5, 'Sport'),
      ]),
    ).toEqual([
      ['Développement', 'IT', 50],
      ['Envie', 'IT', 45],
      ['Besoin', 'Besoin', 20],
      ['Besoin', 'Sport', 5],
    ]);
  });

  it('leaves out refunds, zero amounts and non-spending baskets', () => {
    const transactions = [
      tx('Envie', -100, 'Shopping'),
      tx('Envie', 30, 'Shopping'),
      tx('Envie', 0, 'Voyage'),
      tx('Épargne', -500, 'Investissement'),
      tx('Hors budget', -80, 'Transfert'),
      tx('Impôts', -400),
    ];
    expect(top(transactions)).toEqual([['Envie', 'Shopping', 100]]);
    expect(summarize(transactions).envie).toBe(70);
  });

  it('keeps the six largest, equal totals in order of creation', () => {
    const transactions = [
      tx('Besoin', -10, 'Sport'),
      tx('Envie', -40, 'Voyage'),
      tx('Besoin', -40, 'Logement'),
      tx('Développement', -60, 'Formation'),
      tx('Envie', -20, 'Sortie'),
      tx('Besoin', -30, 'Santé'),
      tx('Envie', -40, 'Loisir'),
    ];
    expect(top(transactions)).toEqual([
      ['Développement', 'Formation', 60],
      ['Envie', 'Voyage', 40],
      ['Besoin', 'Logement', 40],
      ['Envie', 'Loisir', 40],
      ['Besoin', 'Santé', 30],
      ['Envie', 'Sortie', 20],
    ]);
  });
});

describe('summarizeCycle with records restored in the wrong shape', () => {
  it('reads text amounts as numbers and counts unreadable ones as 0', () => {
    const odd = (fields: Partial<Record<keyof Transaction, unknown>>) =>
      ({ ...tx('Besoin', 0), ...fields }) as Transaction;
    const summary = summarize([
      tx('Revenus', 1000),
      odd({ montant: '-200.5', sousCategorie: 42 }),
      odd({ montant: 'abc' }),
      odd({ montant: undefined, sousCategorie: undefined }),
      odd({ montant: -10, sousCategorie: undefined }),
    ]);
    expect(summary).toMatchObject({ besoin: 210.5, solde: 789.5, nbTransactions: 5 });
    expect(summary.topSousCategories).toEqual([
      { label: '42', panier: 'Besoin', total: 200.5 },
      { label: 'Besoin', panier: 'Besoin', total: 10 },
    ]);
  });

  it('reads objects with a "toString" member that is no function as unreadable', () => {
    const unreadable = JSON.parse('{"toString": 1}');
    const summary = summarize([{ ...tx('Besoin', -10), sousCategorie: unreadable }, { ...tx('Envie', 0), montant: unreadable }]);
    expect(summary).toMatchObject({ besoin: 10, envie: 0, nbTransactions: 2 });
    expect(summary.topSousCategories).toEqual([{ label: '[object Object]', panier: 'Besoin', total: 10 }]);
  });

  it('counts a record whose cycle is no text in the cycle of that text', () => {
    const numbered = { ...tx('Besoin', -10), cycle: 202503 } as unknown as Transaction;
    expect(summarizeCycle([numbered, tx('Besoin', -5)], '202503', DEFAULT_CONFIG)).toMatchObject({ besoin: 10, nbTransactions: 1 });
  });

  it('does not change its inputs', () => {
    const transactions = Object.freeze([Object.freeze(tx('Besoin', -10, 'Sport'))]);
    expect(() => summarizeCycle(transactions, CYCLE, DEFAULT_CONFIG)).not.toThrow();
  });
});
