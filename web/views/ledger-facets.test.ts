import { describe, expect, it } from 'vitest';
import type { Transaction } from '../domain';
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
      cents: -4.2 * 100 - 1250 - 123450 + 250000,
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
});
