import { describe, expect, it } from 'vitest';
import type { Transaction } from '../domain';
import { csvFileName, transactionsToCsv } from './csv-export';

const HEADER = 'Date;Cycle mensuel;Description;Montant;Panier;Sous-catégorie';

function t(description: unknown, montant: unknown = -42.5): Transaction {
  return { id: 'x', date: '2025-03-05', cycle: '2025 mars', description, montant, panier: 'Besoin', sousCategorie: 'Logement' } as Transaction;
}

describe('transactionsToCsv', () => {
  it('writes the header alone for no transactions', () => {
    expect(transactionsToCsv([])).toBe(HEADER);
  });

  it('writes an amount that cannot be read as a number as NaN', () => {
    expect(transactionsToCsv([t('Loyer', JSON.parse('{"toString": 1}'))]).split('\n')[1]).toBe('2025-03-05;2025 mars;Loyer;NaN €;Besoin;Logement');
  });

  it('writes one line per transaction in order, without id or final line feed', () => {
    expect(transactionsToCsv([t('Loyer'), t('Salaire', 1234)])).toBe(
      `${HEADER}\n2025-03-05;2025 mars;Loyer;-42,50 €;Besoin;Logement\n2025-03-05;2025 mars;Salaire;1\u202f234,00 €;Besoin;Logement`,
    );
  });

  it.each([
    ['a semicolon', 'a;b', '"a;b"'],
    ['a double quote', 'le "bon"', '"le ""bon"""'],
    ['a line feed', 'a\nb', '"a\nb"'],
    ['a carriage return only', 'a\rb', 'a\rb'],
    ['blanks', '  a  ', '  a  '],
    ['a number', 12, '12'],
    ['nothing', undefined, ''],
    ['an object whose "toString" is no function', JSON.parse('{"toString": 1}'), '[object Object]'],
  ])('quotes only where needed: %s', (_, description, written) => {
    expect(transactionsToCsv([t(description)]).split('\n').slice(1).join('\n')).toBe(
      `2025-03-05;2025 mars;${written};-42,50 €;Besoin;Logement`,
    );
  });
});

it('names the export after the local date', () => {
  expect(csvFileName(new Date(2025, 11, 31))).toBe('transactions-2025-12-31.csv');
});
