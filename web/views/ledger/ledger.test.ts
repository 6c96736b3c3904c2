import { describe, expect, it, vi } from 'vitest';
import { formatAmount, textOf, type Transaction } from '../../domain';
import { NO_FILTERS, filterLedger, sortLedger, summaryLine, type LedgerFilters } from './ledger';
import { ledgerFacets } from './ledger-facets';
import { normalizeSearch, prepareSearch, searchTerms } from './ledger-search';

let n = 0;
const tx = (description: unknown, montant: unknown, extra: Partial<Record<keyof Transaction, unknown>> = {}) =>
  ({ id: String(++n), date: '2025-03-05', cycle: '2025 mars', description, montant, panier: 'Envie', sousCategorie: 'Sortie', ...extra }) as Transaction;

const RECORDS = [
  tx('Café "Le Zinc"', -4.2, { sousCategorie: 'Restaurant divers' }),
  tx('CAFÉ DE FLORE', -12.5),
  tx('Loyer', -1234.5, { panier: 'Besoin', sousCategorie: 'Logement', date: '2025-03-01' }),
  tx('Salaire ACME', 2500, { panier: 'Revenus', sousCategorie: 'Salaire', cycle: '2025 avril', date: '2025-03-27' }),
  tx('Remboursement', 0, { panier: 'Revenus', sousCategorie: 'Remboursement', date: '2025-02-28' }),
  tx({ texte: 'objet' }, '12,50', { date: undefined, panier: 7, sousCategorie: null }),
];
const descriptionsOf = (list: readonly Transaction[]) => list.map((t) => String(t.description));
const search = (list: readonly Transaction[], query: string) => descriptionsOf(filterLedger(list, { ...NO_FILTERS, query }, 0).records);
const filtered = (filters: Partial<LedgerFilters>) => descriptionsOf(filterLedger(RECORDS, { ...NO_FILTERS, ...filters }, 0).records);

describe('normalizeSearch', () => {
  it.each([
    ['Café', 'cafe'],
    ['ÉPARGNE  de\u00a0sécurité', 'epargne de securite'],
    ['1\u202f234,50 €', '1234,50 €'],
    ['12.5', '12,5'],
    ['amazon.fr', 'amazon.fr'],
    ['Œuf', 'œuf'],
  ])('%j → %j', (text, normal) => {
    expect(normalizeSearch(text)).toBe(normal);
  });
});

describe('filterLedger', () => {
  it.each([
    ['', ['Café "Le Zinc"', 'CAFÉ DE FLORE', 'Loyer', 'Salaire ACME', 'Remboursement', '[object Object]']],
    ['cafe', ['Café "Le Zinc"', 'CAFÉ DE FLORE']],
    ['  CAFÉ   flore ', ['CAFÉ DE FLORE']],
    ['12,5', ['CAFÉ DE FLORE', '[object Object]']],
    ['12.50 €', ['CAFÉ DE FLORE']],
    ['1 234', ['Loyer']],
    ['1234,5', ['Loyer']],
    ['-4,2', ['Café "Le Zinc"']],
    ['logement', ['Loyer']],
    ['divers', ['Café "Le Zinc"']],
    ['"le zinc"', ['Café "Le Zinc"']],
    ['.*', []],
    ['(', []],
    ['😀', []],
    ['x'.repeat(10_000), []],
    ['objet', []],
  ])('search %j finds %j', (query, expected) => {
    expect(filtered({ query })).toEqual(expected);
  });

  it('never matches across two fields or two records', () => {
    expect(filtered({ query: 'loyer\nlogement' })).toEqual(['Loyer']);
    expect(filtered({ query: 'zinc"restaurant' })).toEqual([]);
    expect(filtered({ query: '€café' })).toEqual([]);
  });

  it('searches a list again once it has changed', () => {
    const records = [tx('Boulangerie', -2), tx('Café', -3)];
    expect(search(records, 'cafe')).toEqual(['Café']);
    const changed = [records[0], tx('Café du port', -5), records[1]];
    expect(search(changed, 'cafe')).toEqual(['Café du port', 'Café']);
  });

  it('folds an edited record afresh while its old text is still cached', () => {
    const records = [tx('Café', -3), tx('Café', -4)];
    expect(search(records, 'cafe')).toEqual(['Café', 'Café']);
    const edited = [records[0], { ...records[1], description: 'Thé', montant: -3 }];
    expect(search(edited, 'the')).toEqual(['Thé']);
    expect(search(edited, '3,00')).toEqual(['Café', 'Thé']);
    expect(search(edited, '4,00')).toEqual([]);
  });

  it('finds in a list patched by edits, one after another and undone, what a plain reading of every record finds', () => {
    const queries = ['cafe', 'the', 'flore', '3,00', '-5', 'sortie', 'cafe 3', 'loyer', 'e'];
    const fields = (t: Transaction) =>
      [t.description, t.sousCategorie].map((v) => normalizeSearch(textOf(v))).concat(normalizeSearch(formatAmount(t.montant as number)));
    const plainly = (list: Transaction[]) =>
      queries.map((query) => descriptionsOf(list.filter((t) => searchTerms(query).every((term) => fields(t).some((f) => f.includes(term))))));
    const edits: [number, Partial<Transaction>][] = [
      [1, { description: 'Thé', montant: -3 }],
      [1, { description: 'Café de Flore' }],
      [0, { sousCategorie: 'Loyer' }],
      [3, { montant: -5 }],
      [4, { description: 'Café', montant: 3 }],
    ];
    const first = [tx('Café', -3), tx('Café', -4), tx('Pain', -1), tx('Thé', -2), tx('Loyer', -500)];
    let list = first;
    search(list, 'x');
    for (const [place, changed] of edits) {
      list = list.map((record, i) => (i === place ? { ...record, ...changed } : record));
      expect(queries.map((query) => search(list, query))).toEqual(plainly(list));
    }
    expect(queries.map((query) => search(first, query))).toEqual(plainly(first));
  });

  it('finds while typing what a search from scratch finds, letters added, removed or words changed', () => {
    const typed = ['c', 'ca', 'caf', 'cafe', 'cafe f', 'cafe fl', 'cafe', 'caf', 'flore cafe', 'e', 'e 2', '2', '12,5', '-12,50', 'r', 'r r'];
    // Each from scratch: a copy of the list is a list never searched.
    const expected = typed.map((query) => search([...RECORDS], query));
    const list = [...RECORDS];
    expect(typed.map((query) => search(list, query))).toEqual(expected);
  });

  it('finds the same once its texts are built in the background, stopped and resumed, or cut short by a keystroke', () => {
    vi.useFakeTimers();
    // Every look at the clock finds a slice's time gone: one stride of records per slice.
    let clock = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (clock += 5));
    try {
      const many = Array.from({ length: 3000 }, (_, i) => tx(i % 7 === 0 ? `Crêpe ${i}` : `Pain ${i}`, -i / 100));
      const expected = many.filter((_, i) => i % 7 === 0 && String(i).includes('12')).map((t) => String(t.description));
      const crepe12 = (list: Transaction[]) => search(list, 'crepe 12');

      const stop = prepareSearch(many);
      vi.advanceTimersByTime(20);
      stop();
      prepareSearch(many);
      vi.runAllTimers();
      expect(crepe12(many)).toEqual(expected);

      const changed = [...many];
      prepareSearch(changed);
      vi.advanceTimersByTime(20);
      expect(crepe12(changed)).toEqual(expected);
    } finally {
      vi.useRealTimers();
      vi.restoreAllMocks();
    }
  });

  it.each([
    [{ cycle: '2025 avril' }, ['Salaire ACME']],
    [{ panier: 'Revenus' }, ['Salaire ACME', 'Remboursement']],
    [{ panier: 'Revenus', sousCategorie: 'Salaire' }, ['Salaire ACME']],
    [{ sousCategorie: 'Sortie' }, ['CAFÉ DE FLORE']],
    [{ sign: 'entrees' }, ['Salaire ACME', 'Remboursement', '[object Object]']],
    [{ sign: 'sorties' }, ['Café "Le Zinc"', 'CAFÉ DE FLORE', 'Loyer']],
    [{ sign: 'sorties', query: 'cafe', cycle: '2025 mars' }, ['Café "Le Zinc"', 'CAFÉ DE FLORE']],
  ] as [Partial<LedgerFilters>, string[]][])('filters %j → %j', (filters, expected) => {
    expect(filtered(filters)).toEqual(expected);
  });
});

describe('sortLedger', () => {
  it.each([
    ['saisie', ['Café "Le Zinc"', 'CAFÉ DE FLORE', 'Loyer', 'Salaire ACME', 'Remboursement', '[object Object]']],
    ['date-desc', ['Salaire ACME', 'Café "Le Zinc"', 'CAFÉ DE FLORE', 'Loyer', 'Remboursement', '[object Object]']],
    ['date-asc', ['[object Object]', 'Remboursement', 'Loyer', 'Café "Le Zinc"', 'CAFÉ DE FLORE', 'Salaire ACME']],
    ['montant-asc', ['Loyer', 'CAFÉ DE FLORE', 'Café "Le Zinc"', 'Remboursement', '[object Object]', 'Salaire ACME']],
    ['montant-desc', ['Salaire ACME', '[object Object]', 'Remboursement', 'Café "Le Zinc"', 'CAFÉ DE FLORE', 'Loyer']],
  ] as const)('%s keeps ties in stored order and odd values last', (sort, expected) => {
    expect(descriptionsOf(sortLedger(RECORDS, sort))).toEqual(expected);
  });

  it.each(['montant-asc', 'montant-desc'] as const)('%s puts amounts that hold no number last, in stored order', (sort) => {
    const odd = [tx('null', null), tx('true', true), tx('text', 'douze'), tx('one', 1), tx('list', [])];
    expect(descriptionsOf(sortLedger(odd, sort))).toEqual(['one', 'null', 'true', 'text', 'list']);
  });

  it('gives the stored list itself for the stored order', () => {
    expect(sortLedger(RECORDS, 'saisie')).toBe(RECORDS);
  });
});

describe('summaryLine', () => {
  // The same whether nothing narrows the list (its facets' total) or a filter lets every record through (the filter's pass).
  it.each([
    [[], '0 opération · 0,00 €'],
    [[tx('a', 4.2)], '1 opération · 4,20 €'],
    [[tx('a', 0.1), tx('b', 0.2), tx('c', -0.3)], '3 opérations · 0,00 €'],
    [[tx('a', -1000.01), tx('b', -234.55), tx('c', 'abc'), tx('d', Infinity)], '4 opérations · \u22121\u202f234,56 €'],
    [Array.from({ length: 1234 }, () => tx('a', 1)), '1\u202f234 opérations · 1\u202f234,00 €'],
  ])('%#: %j', (records, line) => {
    const list = records as Transaction[];
    expect(summaryLine(filterLedger(list, NO_FILTERS, ledgerFacets(list).cents))).toBe(line);
    expect(summaryLine(filterLedger(list, { ...NO_FILTERS, cycle: '2025 mars' }, NaN))).toBe(line);
  });
});
