import { describe, expect, it } from 'vitest';
import { answersOf } from './answers';
import type { CsvMapping } from './format';
import { readAnyStatement } from './formats';
import { guessMapping } from './mapped-csv';
import type { StatementRow } from './statement';

function rowsOf(text: string, mappings: Record<string, CsvMapping> = {}): StatementRow[] {
  const rows: StatementRow[] = [];
  readAnyStatement(text, answersOf({ correspondancesCsv: mappings, ordreDatesQif: { 'bank nn/nn/nn': 'jour' } }), (row) => rows.push(row));
  return rows;
}

const qif = (date: string, amount: string) => rowsOf(`!Type:Bank\nD${date}\nT${amount}\nPA\n^\n`)[0];
const ofx = (date: string, amount: string) =>
  rowsOf(`OFXHEADER:100\n<OFX><BANKTRANLIST><STMTTRN><DTPOSTED>${date}<TRNAMT>${amount}<NAME>A</STMTTRN></BANKTRANLIST></OFX>`)[0];

const revolut = (date: string, amount: string) =>
  rowsOf(`Completed Date;Description;Amount;Fee;Currency;State\n${date};A;${amount};0;EUR;COMPLETED`)[0];

/** A one-row CSV through the mapping the mapping step would propose for it. */
function mappedCsv(date: string, amount: string): StatementRow {
  const header = 'Date;Libellé;Montant';
  const mapping = guessMapping(header.split(';'), [[date, 'A', amount]]);
  return rowsOf(`${header}\n${date};A;${amount}`, { [header]: mapping })[0];
}

// One cell reads the same whichever format it came in.
describe('every reader', () => {
  it.each([
    ['-12,50', -12.5],
    ['\u221212,50', -12.5],
    ['-12,50 €', -12.5],
    ['12,50-', -12.5],
    ['1 234,56', 1234.56],
    ['1\u202f234,56', 1234.56],
    ["1'234.56", 1234.56],
    ['1’234,56', 1234.56],
    ['2.500,00', 2500],
    ['-1,234.56', -1234.56],
  ])('reads the amount %j as %d', (amount, value) => {
    const rows = [qif('15/03/2024', amount), ofx('20240315', amount), mappedCsv('15/03/2024', amount), revolut('2024-03-15', amount)];
    expect(rows.map((row) => row.montant)).toEqual([value, value, value, value]);
  });

  it.each([
    ['15/03/99', '1999-03-15'],
    ['15/03/24', '2024-03-15'],
    ['01/02/69', '2069-02-01'],
    ['2024-03-15', '2024-03-15'],
  ])('reads the date %j as %j', (date, iso) => {
    expect([qif(date, '-1'), mappedCsv(date, '-1')].map((row) => row.date)).toEqual([iso, iso]);
  });

  it.each([
    ['QIF', () => qif('31/02/2024', '-1'), 'Fichier QIF illisible : date illisible « 31/02/2024 » ligne 2'],
    ['OFX', () => ofx('20240230', '-1'), 'Fichier OFX illisible : date DTPOSTED illisible « 20240230 » ligne 2'],
    ['OFX', () => ofx('20241399', '-1'), 'Fichier OFX illisible : date DTPOSTED illisible « 20241399 » ligne 2'],
  ])('%s refuses a day that is not in the calendar, naming its line', (_, read, message) => {
    expect(read).toThrow(message);
  });
});
