import { describe, expect, it } from 'vitest';
import { answersOf } from './answers';
import { NO_ANSWERS, QuestionAsked, StatementError, type CsvMapping, type ImportAnswers } from './format';
import { readAnyStatement } from './formats';
import { splitCsvLine } from './csv';
import { guessMapping, judgeDateForm, unreadableRows } from './mapped-csv';
import type { StatementRow } from './statement';

function read(text: string, answers: ImportAnswers = NO_ANSWERS) {
  const rows: StatementRow[] = [];
  const summary = readAnyStatement(text, answers, (row) => rows.push(row));
  return { ...summary, rows };
}

const NONE = { montant: -1, debit: -1, credit: -1, solde: -1, devise: -1 };
// A French bank: semicolons, day first, debit and credit apart, comma decimals.
const FRENCH_HEADER = 'Date opération;Libellé;Débit;Crédit;Solde';
const FRENCH = [
  FRENCH_HEADER,
  '15/03/2024;CB BOULANGERIE DU PORT;-12,50;;1 234,56',
  '16/03/2024;VIR SALAIRE ACME;;2 500,00;3 734,56',
  '17/03/2024;"H&amp;M";15,00;;3 719,56',
].join('\r\n');
const FRENCH_MAPPING: CsvMapping = { ...NONE, date: 0, description: 1, debit: 2, credit: 3, solde: 4, formatDate: 'jj/mm/aaaa', separateurDecimal: ',' };
// An American bank: commas, month first, one signed amount, a currency column.
const US_HEADER = 'Posted,Payee,Amount,Currency';
const US = [US_HEADER, '03/15/2024,"Coffee, Inc",-4.20,EUR', '03/16/2024,Book store,"-1,234.00",USD'].join('\n');
const US_MAPPING: CsvMapping = { ...NONE, date: 0, description: 1, montant: 2, devise: 3, formatDate: 'mm/jj/aaaa', separateurDecimal: '.' };

const answers = (header: string, mapping: CsvMapping) => answersOf({ correspondancesCsv: { [header]: mapping } });

function question(text: string) {
  try {
    read(text);
  } catch (error) {
    if (error instanceof QuestionAsked) return error.question;
    throw error;
  }
  return null;
}

describe('a CSV of any bank', () => {
  it('asks for the columns of an unknown layout, with its header and first rows', () => {
    let asked: unknown;
    try {
      read(FRENCH);
    } catch (error) {
      asked = error instanceof QuestionAsked && error.question;
    }
    expect(asked).toEqual({
      kind: 'correspondance',
      header: FRENCH_HEADER,
      columns: ['Date opération', 'Libellé', 'Débit', 'Crédit', 'Solde'],
      sample: FRENCH.split('\r\n').slice(1).map((line) => splitCsvLine(line, ';')),
      rows: FRENCH.split('\r\n').slice(1).map((line, i) => ({ cells: splitCsvLine(line, ';'), line: i + 2 })),
      delimiter: ';',
    });
  });

  it.each([
    ['a French layout with debit and credit', FRENCH, FRENCH_HEADER, FRENCH_MAPPING, 3, 0, [
      ['2024-03-15', 'CB BOULANGERIE DU PORT', -12.5, 'csv|2024-03-15|-12.50|cb boulangerie du port|1234.56'],
      ['2024-03-16', 'VIR SALAIRE ACME', 2500, 'csv|2024-03-16|2500.00|vir salaire acme|3734.56'],
      ['2024-03-17', 'H&M', -15, 'csv|2024-03-17|-15.00|h&m|3719.56'],
    ]],
    ['an American layout with a currency', US, US_HEADER, US_MAPPING, 2, 1, [
      ['2024-03-15', 'Coffee, Inc', -4.2, 'csv|2024-03-15|-4.20|coffee, inc|'],
    ]],
  ] as const)('reads %s through its remembered mapping', (_, text, header, mapping, total, ignored, rows) => {
    const read_ = read(text, answers(header, mapping));
    expect([read_.format, read_.total, read_.ignored]).toEqual(['CSV — correspondance enregistrée', total, ignored]);
    expect(read_.rows.map((r) => [r.date, r.description, r.montant, r.hash])).toEqual(rows);
  });

  it.each([
    ['an amount column holding text', US.replace('-4.20', 'quatre'), US_MAPPING, 'Fichier CSV illisible : montant illisible « quatre » ligne 2.'],
    ['an impossible date', US.replace('03/16/2024', '02/30/2024'), US_MAPPING, 'Fichier CSV illisible : date illisible « 02/30/2024 » ligne 3.'],
    ['dates of another form', US, { ...US_MAPPING, formatDate: 'aaaa-mm-jj' }, 'Fichier CSV illisible : date illisible « 03/15/2024 » ligne 2.'],
  ] as const)('stops with a message naming the line for %s', (_, text, mapping, message) => {
    expect(() => read(text, answers(US_HEADER, mapping))).toThrow(new StatementError(message));
  });

  // A savings bank's export: account, period and balance above the table, each row ended by a delimiter.
  const SAVINGS_HEADER = 'Date;Numéro d\'opération;Libellé;Débit;Crédit;Détail;';
  const savings = (period: string) => [
    'Code de la banque : 12345;Code de l\'agence : 01234;',
    `Date de début de téléchargement : ${period};Date de fin de téléchargement : 31/03/2024;`,
    '',
    'Numéro de compte : 0001;Nom du compte : COMPTE CHEQUES;Devise : EUR;',
    'Solde en fin de période;;;;1 234,56',
    SAVINGS_HEADER,
    '15/03/2024;1;CB BOULANGERIE;-12,50;;;',
    '16/03/2024;2;VIR SALAIRE;;2 500,00;;',
    '17/03/2024;3;PRLV EDF;-60,00;;;',
  ].join('\r\n');
  const SAVINGS_MAPPING: CsvMapping = { ...NONE, date: 0, description: 2, debit: 3, credit: 4, formatDate: 'jj/mm/aaaa', separateurDecimal: ',' };

  it('finds the header below the bank\'s own lines, asks about it and reads the rows under it', () => {
    expect(question(savings('01/03/2024'))).toMatchObject({
      header: SAVINGS_HEADER,
      columns: ['Date', 'Numéro d\'opération', 'Libellé', 'Débit', 'Crédit', 'Détail', ''],
      sample: [['15/03/2024', '1', 'CB BOULANGERIE', '-12,50', '', '', ''], ['16/03/2024', '2', 'VIR SALAIRE', '', '2 500,00', '', ''], ['17/03/2024', '3', 'PRLV EDF', '-60,00', '', '', '']],
    });
    // Next month's file has another period above the same header: read at once.
    const next = read(savings('01/04/2024'), answers(SAVINGS_HEADER, SAVINGS_MAPPING));
    expect([next.total, next.rows.map((r) => r.montant)]).toEqual([3, [-12.5, 2500, -60]]);
    const broken = savings('01/04/2024').replace('-60,00', 'soixante');
    expect(() => read(broken, answers(SAVINGS_HEADER, SAVINGS_MAPPING))).toThrow('Fichier CSV illisible : débit ou crédit illisible « soixante » «  » ligne 9.');
  });

  it.each([
    ['rows ended by a delimiter the header lacks', 'Date;Libellé;Montant\n15/03/2024;A;-1,00;\n16/03/2024;B;-2,00;', 'Date;Libellé;Montant'],
    ['a title line and a blank line above', 'Mes opérations\n\nDate;Libellé;Montant\n15/03/2024;A;-1,00\n16/03/2024;B;-2,00', 'Date;Libellé;Montant'],
    ['rows of uneven widths: the first line stays the header', 'Date;Libellé;Montant;Solde;Devise\n15/03/2024;A;-1,00\n16/03/2024;B;-2,00;5,00;EUR', 'Date;Libellé;Montant;Solde;Devise'],
  ])('takes the right line for the header of %s', (_, text, header) => {
    expect(question(text)).toMatchObject({ kind: 'correspondance', header });
  });

  it('guesses a first mapping from the names and the rows', () => {
    const french = FRENCH.split('\r\n').slice(1).map((line) => splitCsvLine(line, ';'));
    expect(guessMapping(FRENCH_HEADER.split(';'), french)).toEqual(FRENCH_MAPPING);
    const us = [['03/15/2024', 'Coffee', '-4.20', 'EUR']];
    expect(guessMapping(['Posted', 'Payee', 'Amount', 'Currency'], us)).toEqual({ ...US_MAPPING, description: 1 });
  });
});

// A bank's export whose first amounts are whole, as many are.
const WHOLE_FIRST = ['Date,Description,Amount', '2024-03-01,Rent,-800', '2024-03-02,Salary,2500', '2024-03-03,Power,-60',
  '2024-03-04,Savings,-100', '2024-03-05,Refund,50', '2024-03-06,Coffee,-3.50', '2024-03-07,Laptop,"-1,234.56"'].join('\n');

function mappingAsked(text: string) {
  const asked = question(text);
  if (asked?.kind !== 'correspondance') throw new Error('no mapping asked');
  return { asked, mapping: guessMapping(asked.columns, asked.rows.map((row) => row.cells)) };
}

describe('amounts of a mapped CSV', () => {
  it.each([
    ['whole amounts first, then a point and a grouping comma', WHOLE_FIRST, '.', [-800, 2500, -60, -100, 50, -3.5, -1234.56]],
    ['a French bank with spaces and commas', 'Date;Libellé;Montant\n15/03/2024;A;-800\n16/03/2024;B;2 500,00\n17/03/2024;C;-3,50', ',', [-800, 2500, -3.5]],
    ['a spreadsheet\'s German form', 'Date;Text;Betrag\n15/03/2024;A;-60\n16/03/2024;B;2.500,00\n17/03/2024;C;-1.234,56', ',', [-60, 2500, -1234.56]],
    ['a Swiss bank with apostrophes', "Date;Libellé;Montant\n15/03/2024;A;1'234.50\n16/03/2024;B;-12.05", '.', [1234.5, -12.05]],
  ] as const)('judges the decimal mark of %s from every row and reads each amount at its scale', (_, text, mark, amounts) => {
    const { asked, mapping } = mappingAsked(text);
    expect(mapping.separateurDecimal).toBe(mark);
    expect(unreadableRows(asked.rows, mapping)).toEqual([]);
    expect(read(text, answers(asked.header, mapping)).rows.map((r) => r.montant)).toEqual(amounts);
  });

  it('names the line of an amount that does not fit the chosen mark, never reading it at another scale', () => {
    const { asked, mapping } = mappingAsked(WHOLE_FIRST);
    const comma = { ...mapping, separateurDecimal: ',' as const };
    expect(unreadableRows(asked.rows, comma)).toEqual([{ line: 7, problem: 'montant illisible « -3.50 »' }, { line: 8, problem: 'montant illisible « -1,234.56 »' }]);
    expect(() => read(WHOLE_FIRST, answers(asked.header, comma))).toThrow(new StatementError('Fichier CSV illisible : montant illisible « -3.50 » ligne 7.'));
  });

  it.each([
    ['12 34,50'],
    ['1.23,45'],
    ['12.345.6'],
  ])('refuses %j, whose marks do not group three digits, naming its line', (amount) => {
    const text = `Date;Libellé;Montant\n15/03/2024;A;-1,00\n16/03/2024;B;${amount}`;
    const { asked, mapping } = mappingAsked(text);
    expect(unreadableRows(asked.rows, mapping)).toEqual([{ line: 3, problem: `montant illisible « ${amount} »` }]);
  });
});

describe('dates of a mapped CSV', () => {
  const rows = (...dates: string[]) => dates.map((date) => [date, 'A', '-1,00']);
  it.each([
    ['a day above 12 only in the last row', rows('01/02/2024', '03/04/2024', '05/06/2024', '07/08/2024', '09/10/2024', '11/12/2024', '13/12/2024'), { form: 'jj/mm/aaaa', ambiguous: false }],
    ['a month-first date only in the last row', rows('01/02/2024', '03/04/2024', '05/06/2024', '07/08/2024', '09/10/2024', '11/12/2024', '12/13/2024'), { form: 'mm/jj/aaaa', ambiguous: false }],
    ['every day at most 12', rows('01/02/2024', '03/04/2024'), { form: 'jj/mm/aaaa', ambiguous: true }],
    ['year-first dates', rows('2024-02-01', '2024-04-03'), { form: 'aaaa-mm-jj', ambiguous: false }],
  ] as const)('judges the date form from every row: %s', (_, cells, judged) => {
    expect(judgeDateForm(cells.map((c) => c[0]))).toEqual(judged);
    expect(guessMapping(['Date', 'Libellé', 'Montant'], cells.map((c) => [...c])).formatDate).toBe(judged.form);
  });

  it('reads two-digit years with the one pivot every reader uses', () => {
    const text = 'Date;Libellé;Montant\n15/03/99;A;-1,00\n15/03/24;B;-2,00';
    const mapping = { ...NONE, date: 0, description: 1, montant: 2, formatDate: 'jj/mm/aaaa', separateurDecimal: ',' } as const;
    expect(read(text, answers('Date;Libellé;Montant', mapping)).rows.map((r) => r.date)).toEqual(['1999-03-15', '2024-03-15']);
  });
});
