import { describe, expect, it } from 'vitest';
import { draftOf, readDraft, type TransactionDraft } from './transaction-edit';
import type { Transaction } from './vocabulary';

const draft = (extra: Partial<TransactionDraft> = {}): TransactionDraft => ({
  date: '2025-03-05',
  description: '  Café  ',
  amount: '12,5',
  income: false,
  basket: 'Envie',
  subCategory: ' Sortie ',
  ...extra,
});

describe('readDraft', () => {
  it('writes trimmed texts, a signed amount and the cycle of the date', () => {
    expect(readDraft(draft(), 27)).toEqual({
      ok: true,
      fields: {
        date: '2025-03-05',
        cycle: '2025 mars',
        description: 'Café',
        montant: -12.5,
        panier: 'Envie',
        sousCategorie: 'Sortie',
      },
    });
  });

  it.each([
    [{ date: '2025-03-27' }, 27, '2025 avril'],
    [{ date: '2025-03-27' }, 1, '2025 mars'],
    [{ date: '2024-12-28' }, 28, '2025 janvier'],
  ])('follows the configured start day: %j with day %i → %s', (extra, day, cycle) => {
    const outcome = readDraft(draft(extra), day);
    expect(outcome.ok && outcome.fields.cycle).toBe(cycle);
  });

  it.each([
    [{ amount: '1 234,50', income: true }, 1234.5],
    [{ amount: '-3,20', income: true }, 3.2],
    [{ amount: '+3,20' }, -3.2],
    [{ amount: '1 000 000 000' }, -1e9],
  ])('reads the amount as a magnitude, signed by the sign choice: %j → %d', (extra, montant) => {
    const outcome = readDraft(draft(extra), 27);
    expect(outcome.ok && outcome.fields.montant).toBe(montant);
  });

  it('puts the default sub-category in place of a blank one', () => {
    const outcome = readDraft(draft({ subCategory: '  ' }), 27);
    expect(outcome.ok && outcome.fields.sousCategorie).toBe('Autre');
  });

  it.each([
    [{ description: ' \t ' }, 'description', 'La description est obligatoire.'],
    [{ amount: '0' }, 'amount', 'Le montant ne peut pas être nul.'],
    [{ amount: '0,00' }, 'amount', 'Le montant ne peut pas être nul.'],
    [{ amount: '1 000 000 000,01' }, 'amount', 'Montant trop grand : au plus 1 000 000 000 €.'],
    [{ amount: '12,505' }, 'amount', 'Montant illisible : écris par exemple 12,50 ou 1 234,50.'],
    [{ amount: '' }, 'amount', 'Montant illisible : écris par exemple 12,50 ou 1 234,50.'],
    [{ date: '2025-02-29' }, 'date', 'Date invalide : choisis un jour du calendrier.'],
    [{ date: '' }, 'date', 'Date invalide : choisis un jour du calendrier.'],
    [{ basket: 'Inconnu' }, 'basket', 'Choisis un panier.'],
    [{ basket: '' }, 'basket', 'Choisis un panier.'],
  ])('refuses %j with a message on its field', (extra, field, message) => {
    expect(readDraft(draft(extra), 27)).toEqual({ ok: false, errors: { [field]: message } });
  });

  it('names every wrong field at once', () => {
    const outcome = readDraft(draft({ date: 'x', description: '', amount: 'abc', basket: '' }), 27);
    expect(outcome.ok ? [] : Object.keys(outcome.errors).sort()).toEqual(['amount', 'basket', 'date', 'description']);
  });
});

describe('draftOf', () => {
  const base: Transaction = {
    id: 'a', date: '2025-03-05', cycle: '2025 mars', description: 'Loyer', montant: -1234.5, panier: 'Besoin', sousCategorie: 'Logement',
  };

  it('gives a well-formed record back as texts the editor reads the same way', () => {
    const start = draftOf(base);
    expect(start).toEqual({
      date: '2025-03-05', description: 'Loyer', amount: '1\u202f234,50', income: false, basket: 'Besoin', subCategory: 'Logement',
    });
    expect(readDraft(start, 27)).toEqual({
      ok: true,
      fields: { date: '2025-03-05', cycle: '2025 mars', description: 'Loyer', montant: -1234.5, panier: 'Besoin', sousCategorie: 'Logement' },
    });
  });

  it.each([
    ['a text amount', { montant: '12,50' }, { amount: '12,50', income: true }],
    ['an unreadable amount', { montant: 'abc' }, { amount: '', income: false }],
    ['an infinite amount', { montant: Infinity }, { amount: '', income: false }],
    ['a zero amount', { montant: 0 }, { amount: '0,00', income: true }],
    ['no date', { date: undefined }, { date: '' }],
    ['an impossible date', { date: '2025-02-30' }, { date: '' }],
    ['a date of another type', { date: { jour: 6 } }, { date: '' }],
    ['an unknown basket', { panier: 'Impôts' }, { basket: '' }],
    ['a basket of another type', { panier: 7 }, { basket: '' }],
    ['a description of another type', { description: 42 }, { description: '42' }],
    ['no sub-category', { sousCategorie: null }, { subCategory: '' }],
  ])('starts empty where the record holds something unusable: %s', (_, odd, expected) => {
    expect(draftOf({ ...base, ...odd } as unknown as Transaction)).toMatchObject(expected);
  });
});
