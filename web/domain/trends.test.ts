import { describe, expect, it } from 'vitest';
import { summarizeCycle } from './summary';
import {
  average, cycleTrends, incomeShare, savingsRate, spentSubCategories, subjectAmount, type CycleTrend,
} from './trends';
import { DEFAULT_CONFIG, type Transaction } from './vocabulary';

let nextId = 0;
function tx(cycle: string, panier: string, montant: number, sousCategorie = ''): Transaction {
  nextId += 1;
  return { id: String(nextId), date: '2025-03-10', cycle, description: '', montant, panier, sousCategorie };
}
const odd = (fields: Partial<Record<keyof Transaction, unknown>>) =>
  ({ ...tx('2025 mars', 'Besoin', -10), ...fields }) as Transaction;

const HISTORIES: [string, Transaction[]][] = [
  ['one cycle', [tx('2025 mars', 'Revenus', 2000), tx('2025 mars', 'Besoin', -700, 'Logement')]],
  [
    'a cycle without income',
    [tx('2025 mars', 'Revenus', 1500), tx('2025 avril', 'Envie', -80, 'Sortie'), tx('2025 avril', 'Épargne', -50)],
  ],
  [
    'refunds and savings taken back',
    [
      tx('2025 février', 'Revenus', 1000),
      tx('2025 février', 'Envie', -120, 'Shopping'),
      tx('2025 février', 'Envie', 40, 'Shopping'),
      tx('2025 mars', 'Revenus', 1000),
      tx('2025 mars', 'Épargne', -300),
      tx('2025 mars', 'Hors budget', 100, 'Utilisation épargne'),
      tx('2025 mars', 'Impôts', -90),
    ],
  ],
  [
    'odd records',
    [
      tx('2025 mars', 'Revenus', 900),
      odd({ date: undefined }),
      odd({ cycle: '' }),
      odd({ cycle: undefined }),
      odd({ cycle: 42 }),
      odd({ panier: 'Divers', montant: 'abc' }),
      odd({ panier: undefined, montant: '-12.5' }),
      odd({ sousCategorie: { toString: 1 } }),
      tx('mars', 'Envie', -5),
      tx('2024 décembre', 'Besoin', -30, 'Santé'),
    ],
  ],
];

describe('cycleTrends', () => {
  it.each(HISTORIES)('gives each cycle of %s the summary the dashboard gives it', (_, transactions) => {
    const trends = cycleTrends(transactions, DEFAULT_CONFIG);
    expect(trends.length).toBeGreaterThan(0);
    for (const { summary } of trends) {
      expect(summary).toEqual(summarizeCycle(transactions, summary.cycle, DEFAULT_CONFIG));
    }
  });

  it('lists the cycles oldest first, odd labels before the dated ones, unlabelled records nowhere', () => {
    const [, transactions] = HISTORIES[3];
    expect(cycleTrends(transactions, DEFAULT_CONFIG).map((t) => t.summary.cycle)).toEqual([
      'mars', '42', '2024 décembre', '2025 mars',
    ]);
  });

  it('keeps every spending group, not only the top six', () => {
    const labels = ['Logement', 'Alimentation', 'Transport', 'Voiture', 'Santé', 'Assurance', 'Sport'];
    const transactions = labels.map((label, i) => tx('2025 mars', 'Besoin', -(i + 1), label));
    const [trend] = cycleTrends(transactions, DEFAULT_CONFIG);
    expect(trend.summary.topSousCategories).toHaveLength(6);
    expect(trend.sousCategories.map((g) => g.label)).toEqual(labels);
  });

  it('gives nothing for no transactions', () => {
    expect(cycleTrends([], DEFAULT_CONFIG)).toEqual([]);
  });
});

describe('trend figures of a cycle', () => {
  const [mars, avril] = cycleTrends(HISTORIES[1][1], DEFAULT_CONFIG);

  it('has a savings rate and income shares only when there is income', () => {
    expect([savingsRate(mars.summary), incomeShare(mars.summary, 'Besoin')]).toEqual([0, 0]);
    expect([savingsRate(avril.summary), incomeShare(avril.summary, 'Envie')]).toEqual([null, null]);
    const negative = cycleTrends([tx('2025 mars', 'Revenus', -10)], DEFAULT_CONFIG)[0].summary;
    expect(savingsRate(negative)).toBeNull();
  });

  it('follows a basket by its budget figure and a sub-category by its spending', () => {
    const [fevrier, marsRefunds] = cycleTrends(HISTORIES[2][1], DEFAULT_CONFIG);
    expect(subjectAmount(fevrier, { panier: 'Envie' })).toBe(80);
    expect(subjectAmount(fevrier, { panier: 'Envie', label: 'Shopping' })).toBe(120);
    expect(subjectAmount(marsRefunds, { panier: 'Épargne' })).toBe(200);
    expect(subjectAmount(marsRefunds, { panier: 'Envie', label: 'Shopping' })).toBe(0);
  });
});

describe('spentSubCategories', () => {
  it('lists each basket and label once, baskets in budget order, labels alphabetically', () => {
    const trend = (groups: [string, string][]): CycleTrend => ({
      summary: summarizeCycle([], '', DEFAULT_CONFIG),
      sousCategories: groups.map(([panier, label]) => ({ panier, label, total: 1 })),
    });
    const subjects = spentSubCategories([
      trend([['Envie', 'Sortie'], ['Développement', 'IT']]),
      trend([['Envie', 'IT'], ['Besoin', 'Énergie'], ['Envie', 'Sortie'], ['Besoin', 'Alimentation']]),
    ]);
    expect(subjects.map((s) => `${s.panier}/${s.label}`)).toEqual([
      'Besoin/Alimentation', 'Besoin/Énergie', 'Envie/IT', 'Envie/Sortie', 'Développement/IT',
    ]);
  });
});

describe('average', () => {
  it.each([
    [[], 0],
    [[10], 10],
    [[0, 30, 60], 30],
  ])('of %j is %d', (values, expected) => {
    expect(average(values)).toBe(expected);
  });
});
