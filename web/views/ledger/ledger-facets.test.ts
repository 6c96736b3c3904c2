import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG, draftOf, readAmountInput, summarizeCycle, type Transaction } from '../../domain';
import { changedStretch } from './ledger-change';
import { ledgerFacets, subCategoriesIn, type LedgerFacets } from './ledger-facets';

let n = 0;
const tx = (extra: Partial<Record<keyof Transaction, unknown>> = {}) =>
  ({ id: String(++n), date: '2025-03-05', cycle: '2025 mars', description: 'x', montant: -1, panier: 'Envie', sousCategorie: 'Sortie', ...extra }) as Transaction;

const RECORDS = [
  tx({ montant: -4.2, sousCategorie: 'Restaurant divers' }),
  tx({ montant: -12.5 }),
  tx({ montant: -1234.5, panier: 'Besoin', sousCategorie: 'Logement', cycle: '2025 février' }),
  tx({ montant: 2500, panier: 'Revenus', sousCategorie: 'Salaire', cycle: '2025 avril' }),
  tx({ montant: 0, panier: 'Revenus', sousCategorie: 'Remboursement' }),
  tx({ montant: '12,50', panier: 7, sousCategorie: null, cycle: undefined }),
];

// Records the lists above do not hold.
const fresh = [tx({ cycle: '2025 mai', sousCategorie: 'Cadeaux', montant: -3 }), tx({ panier: 'Besoin', sousCategorie: 'Santé' })];

const BASKETS = ['', 'Envie', 'Besoin', 'Revenus', 'Épargne'];
// What the view reads of the facets.
const seen = (facets: LedgerFacets) => ({
  cents: facets.cents,
  cycles: facets.cycles,
  subCategories: BASKETS.map((panier) => subCategoriesIn(facets, panier)),
});
// Facets counted from scratch: after a list of another length, nothing is patched.
const counted = (list: readonly Transaction[]) => {
  ledgerFacets([]);
  return seen(ledgerFacets(list));
};

describe('ledgerFacets', () => {
  it('totals the readable amounts and lists the cycles and sub-categories, of one basket if given, in French order', () => {
    expect(counted(RECORDS)).toEqual({
      cents: -4.2 * 100 - 1250 - 123450 + 250000 + 1250,
      cycles: ['2025 avril', '2025 mars', '2025 février'],
      subCategories: [
        ['Logement', 'Remboursement', 'Restaurant divers', 'Salaire', 'Sortie'],
        ['Restaurant divers', 'Sortie'],
        ['Logement'],
        ['Remboursement', 'Salaire'],
        [],
      ],
    });
  });

  it.each([
    ['the amount', 1, { montant: -99.99 }],
    ['into a new cycle', 0, { cycle: '2025 mai' }],
    ['out of the last record of its cycle', 3, { cycle: '2025 mars' }],
    ['into another basket and sub-category', 2, { panier: 'Épargne', sousCategorie: 'Sécurité' }],
    ['the last of its sub-category', 0, { sousCategorie: 'Sortie' }],
    ['into odd values', 1, { montant: 'abc', cycle: null, sousCategorie: '' }],
    ['out of odd values', 5, { montant: 3, cycle: '2024 décembre', panier: 'Envie', sousCategorie: 'Cadeaux' }],
  ] as const)('after an edit of %s, the patched facets are the ones counted afresh', (_, place, fields) => {
    const edited = RECORDS.map((record, i) => (i === place ? ({ ...record, ...fields } as Transaction) : record));
    counted(RECORDS);
    const patched = seen(ledgerFacets(edited));
    expect(patched).toEqual(counted(edited));
  });

  it('follows edits one after another and an undo back to the first list', () => {
    counted(RECORDS);
    const first = RECORDS.map((record, i) => (i === 2 ? { ...record, cycle: '2025 mars' } : record));
    const second = first.map((record, i) => (i === 3 ? { ...record, sousCategorie: 'Prime', montant: 10 } : record));
    ledgerFacets(first);
    expect(seen(ledgerFacets(second))).toEqual(counted(second));
    ledgerFacets(second);
    expect(seen(ledgerFacets(RECORDS))).toEqual(counted(RECORDS));
  });

  it.each<[string, (list: Transaction[]) => Transaction[]]>([
    ['an entry added first', (list) => [fresh[0], ...list]],
    ['a peer’s entries merged among their dates', (list) => [...list.slice(0, 2), ...fresh, ...list.slice(2)]],
    ['the last record of a cycle deleted', (list) => list.filter((_, i) => i !== 2)],
    ['the only record of a sub-category deleted', (list) => list.slice(1)],
    ['a stretch replaced by fewer records', (list) => [list[0], fresh[1], ...list.slice(4)]],
  ])('after %s, the patched facets are the ones counted afresh', (_, change) => {
    counted(RECORDS);
    expect(seen(ledgerFacets(change(RECORDS)))).toEqual(counted(change(RECORDS)));
  });
});

describe('changedStretch', () => {
  const [a, b, c, d] = RECORDS;
  it.each<[string, Transaction[], Transaction[], number, object | undefined]>([
    ['one added in the middle', [a, b, c], [a, d, b, c], 1, { gone: [], came: [d] }],
    ['one deleted at the end', [a, b, c], [a, b], 1, { gone: [c], came: [] }],
    ['a repeated record deleted', [a, b, b, c], [a, b, c], 1, { gone: [b], came: [] }],
    ['two replaced by one', [a, b, c, d], [a, fresh[0], d], 2, { gone: [b, c], came: [fresh[0]] }],
    ['more gone than the limit', [a, b, c, d], [a, d], 1, undefined],
    ['changes at both ends', [a, b, c], [d, b, fresh[0]], 2, undefined],
  ])('%s', (_, previous, next, limit, stretch) => {
    expect(changedStretch(previous, next, limit)).toEqual(stretch);
  });
});

// A record restored from an odd backup may hold its amount as text.
describe('a restored amount', () => {
  it.each([['-12.5', -12.5], ['1 234,50', 1234.5], [-4.2, -4.2], ['douze', 0], [true, 0], [null, 0]])(
    '%j counts as %d in the ledger\'s total, on the dashboard and in the editor',
    (montant, value) => {
      const record = tx({ montant });
      const editor = draftOf(record);
      expect([counted([record]).cents / 100, summarizeCycle([record], '2025 mars', DEFAULT_CONFIG).solde]).toEqual([value, value]);
      expect(editor.amount === '' ? 0 : (editor.income ? 1 : -1) * readAmountInput(editor.amount)!).toBe(value);
    },
  );
});
