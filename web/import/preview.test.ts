import { describe, expect, it } from 'vitest';
import type { Transaction } from '../domain';
import { prepareImport } from './preview';

const tx = (description: string, panier: string, sousCategorie: string): Transaction =>
  ({ id: description, date: '2024-01-10', cycle: '2024 janvier', description, montant: -1, panier, sousCategorie });

// Netflix is known for sure, Lidl is split 3 to 1, Boulangerie is unknown.
const HISTORY = [
  tx('Netflix', 'Envie', 'Abonnement'),
  ...[1, 2, 3].map(() => tx('Lidl', 'Besoin', 'Alimentation')),
  tx('Lidl', 'Envie', 'Sortie'),
];

const statement = (...rows: [string, string, string][]) =>
  ['Completed Date,Description,Amount,State', ...rows.map(([date, desc, amount]) => `${date},${desc},${amount},COMPLETED`)].join('\n');

describe('prepareImport', () => {
  it('orders rows to categorise, then suggestions, then automatic ones, each by date, ties in file order', () => {
    const text = statement(
      ['2024-03-05', 'Netflix', '-1'],
      ['2024-03-04', 'Lidl', '-2'],
      ['2024-03-06', 'Boulangerie A', '-3'],
      ['2024-03-01', 'Netflix', '-4'],
      ['2024-03-06', 'Boulangerie B', '-5'],
      ['2024-03-02', 'Boulangerie C', '-6'],
    );
    const preview = prepareImport(text, HISTORY, new Set());
    expect(preview.rows.map((r) => [r.status, r.date, r.montant])).toEqual([
      ['todo', '2024-03-02', -6],
      ['todo', '2024-03-06', -3],
      ['todo', '2024-03-06', -5],
      ['suggested', '2024-03-04', -2],
      ['auto', '2024-03-01', -4],
      ['auto', '2024-03-05', -1],
    ]);
    expect(preview.counts).toEqual({ todo: 3, suggested: 1, auto: 2 });
  });

  it('learns from the list it is given, not from an earlier one', () => {
    const text = statement(['2024-03-05', 'Boulangerie', '-1']);
    expect(prepareImport(text, HISTORY, new Set()).rows[0].status).toBe('todo');
    const taught = [...HISTORY, tx('Boulangerie', 'Besoin', 'Alimentation')];
    expect(prepareImport(text, taught, new Set()).rows[0]).toMatchObject({ status: 'auto', panier: 'Besoin' });
    expect(prepareImport(text, HISTORY, new Set()).rows[0].status).toBe('todo');
  });

  it('builds each row with its cycle and proposal', () => {
    const [row] = prepareImport(statement(['2024-03-27', 'NETFLIX 12', '-13.49']), HISTORY, new Set()).rows;
    expect(row).toEqual({
      date: '2024-03-27', cycle: '2024 avril', description: 'NETFLIX 12', montant: -13.49, type: '',
      panier: 'Envie', sousCategorie: 'Abonnement', status: 'auto', hash: '2024-03-27|-13.49|netflix 12|', duplicate: false,
    });
  });

  it('marks rows imported before as duplicates, keeps them in order and out of the counts', () => {
    const text = statement(['2024-03-05', 'Netflix', '-1'], ['2024-03-01', 'Boulangerie', '-2'], ['2024-03-07', 'Lidl', '-3']);
    const preview = prepareImport(text, HISTORY, new Set(['2024-03-05|-1.00|netflix|', '2024-03-01|-2.00|boulangerie|']));
    expect(preview.rows.map((r) => [r.description, r.duplicate])).toEqual([['Boulangerie', true], ['Lidl', false], ['Netflix', true]]);
    expect(preview.duplicates).toBe(2);
    expect(preview.counts).toEqual({ todo: 0, suggested: 1, auto: 0 });
  });

  it('keeps two rows sharing a hash, both new', () => {
    const preview = prepareImport(statement(['2024-03-05', 'Uber', '-5'], ['2024-03-05', 'UBER', '-5']), [], new Set());
    expect(preview.rows.map((r) => [r.description, r.duplicate])).toEqual([['Uber', false], ['UBER', false]]);
    expect(preview.counts.todo).toBe(2);
  });

  it.each([
    ['ISO dates, duplicates included', [['2024-03-15 10:00', 'A', '-1'], ['2024-02-28', 'B', '-1'], ['2024-03-31', 'C', '-1']], '2024-02-28', '2024-03-31'],
    ['a statement re-saved with French dates', [['15/03/2024 10:22', 'A', '-1'], ['01/03/2024', 'B', '-1']], '2024-03-01', '2024-03-15'],
    ['ISO and French dates mixed', [['31/12/2024', 'A', '-1'], ['2024-03-10', 'B', '-1']], '2024-03-10', '2024-12-31'],
    ['an empty date, which refuses the file', [['2024-03-10', 'A', '-1'], ['', 'B', '-1']], '', ''],
  ] as [string, [string, string, string][], string, string][])('takes the period from YYYY-MM-DD dates only: %s', (_, rows, minDate, maxDate) => {
    const preview = prepareImport(statement(...rows), [], new Set(['2024-02-28|-1.00|b|']));
    expect([preview.minDate, preview.maxDate]).toEqual([minDate, maxDate]);
  });

  it('reports the statement counts when every row is ignored', () => {
    const preview = prepareImport('Completed Date,Description,Amount,State\n2024-03-01,A,-1,PENDING\n2024-03-02,B,-1,DECLINED', [], new Set());
    expect(preview).toEqual({ rows: [], total: 2, ignored: 2, duplicates: 0, minDate: '', maxDate: '', counts: { auto: 0, suggested: 0, todo: 0 } });
  });
});
