import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { answersOf } from './answers';
import { NO_ANSWERS, QuestionAsked, StatementError, type ImportAnswers } from './format';
import { readAnyStatement } from './formats';
import { ofxFormat } from './ofx';
import type { StatementRow } from './statement';

const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url), 'utf8');

function read(text: string, answers: ImportAnswers = NO_ANSWERS) {
  const rows: StatementRow[] = [];
  const summary = readAnyStatement(text, answers, (row) => rows.push(row));
  return { ...summary, rows: rows.map((r) => [r.date, r.description, r.montant, r.hash]) };
}

describe('OFX and QFX', () => {
  it('reads OFX 1.x SGML: CURDEF checked, a foreign-currency transaction ignored, hashes from account and FITID', () => {
    expect(read(fixture('releve-1x.ofx'))).toEqual({
      format: 'OFX',
      total: 4,
      ignored: 1,
      rows: [
        ['2024-03-15', 'CB BOULANGERIE DU PORT CARTE 4974', -12.5, 'ofx|00012345678|20240315-0001'],
        ['2024-03-01', 'VIR SALAIRE ACME', 2500, 'ofx|00012345678|20240301-0007'],
        ['2024-03-21', 'H&M', -9.99, 'ofx|00012345678|20240321-0003'],
      ],
    });
  });

  it('reads OFX 2.x XML of a card account', () => {
    expect(read(fixture('releve-2x.qfx'))).toEqual({
      format: 'OFX',
      total: 2,
      ignored: 0,
      rows: [
        ['2024-03-15', 'Boulangerie du Port', -12.5, 'ofx|4974XXXX1234|A1'],
        ['2024-03-16', "McDonald's", -4.2, 'ofx|4974XXXX1234|A2'],
      ],
    });
  });

  it('knows a transaction again by its FITID when the bank changed its text', () => {
    const renamed = fixture('releve-1x.ofx').replace('CB BOULANGERIE DU PORT', 'BOULANGERIE PORT SARL');
    expect(read(renamed).rows[0][3]).toBe(read(fixture('releve-1x.ofx')).rows[0][3]);
  });

  it('is recognised by its opening only, not by a tag inside another file', () => {
    expect(ofxFormat.recognizes('Date;Libellé\n15/03/2024;<OFX>')).toBe(false);
    expect(ofxFormat.recognizes('\ufeff <?xml version="1.0"?>\n<OFX>')).toBe(true);
  });

  it('ignores every row of an account in another currency', () => {
    expect(read(fixture('releve-2x.qfx').replace('<CURDEF>EUR', '<CURDEF>GBP'))).toMatchObject({ total: 2, ignored: 2, rows: [] });
  });

  it.each([
    ['an unclosed STMTTRN', (t: string) => t.replace('<NAME>VIR SALAIRE ACME\n</STMTTRN>', '<NAME>VIR SALAIRE ACME'), 'Fichier OFX illisible : balise STMTTRN non fermée ligne 36'],
    ['a file cut short', (t: string) => t.slice(0, t.indexOf('<FITID>20240321')), 'Fichier OFX illisible : balise STMTTRN non fermée ligne 51'],
    ['an unreadable amount', (t: string) => t.replace('<TRNAMT>-9.99', '<TRNAMT>neuf'), 'Fichier OFX illisible : montant TRNAMT illisible « neuf » ligne 51'],
    ['a missing date', (t: string) => t.replace('<DTPOSTED>20240315\n', ''), 'Fichier OFX illisible : date DTPOSTED illisible «  » ligne 28'],
  ])('stops on %s, naming the line', (_, damage, message) => {
    expect(() => read(damage(fixture('releve-1x.ofx')))).toThrow(new StatementError(message));
  });
});

describe('QIF', () => {
  it('reads day-first dates, comma decimals, and tells identical rows apart by rank', () => {
    expect(read(fixture('releve-jour.qif'))).toEqual({
      format: 'QIF',
      total: 4,
      ignored: 0,
      rows: [
        ['2024-03-15', 'Boulangerie du Port', -12.5, 'qif|2024-03-15|-12.50|boulangerie du port|0'],
        ['2024-04-01', 'Salaire ACME avril', 2500, 'qif|2024-04-01|2500.00|salaire acme avril|0'],
        ['2024-04-01', 'Cafe', -3, 'qif|2024-04-01|-3.00|cafe|0'],
        ['2024-04-01', 'Cafe', -3, 'qif|2024-04-01|-3.00|cafe|1'],
      ],
    });
  });

  it("reads a credit card section with month-first Quicken dates (3/15'24), skipping the account block", () => {
    expect(read(fixture('releve-mois.qif')).rows).toEqual([
      ['2024-03-15', 'Airline', -1234.5, 'qif|2024-03-15|-1234.50|airline|0'],
      ['2024-03-01', 'Refund', 45, 'qif|2024-03-01|45.00|refund|0'],
    ]);
  });

  it('asks whether ambiguous dates are day or month first, and follows the answer remembered for that layout', () => {
    const text = '!Type:Bank\nD03/04/2024\nT-1.00\nPA\n^\nD05/04/2024\nT-2.00\nPB\n^\n';
    let asked: unknown;
    try {
      read(text);
    } catch (error) {
      asked = error instanceof QuestionAsked && error.question;
    }
    expect(asked).toEqual({ kind: 'ordreDates', layout: 'bank nn/nn/nnnn', example: '03/04/2024' });
    expect(read(text, answersOf({ ordreDatesQif: { 'bank nn/nn/nnnn': 'jour' } })).rows.map((r) => r[0])).toEqual(['2024-04-03', '2024-04-05']);
    expect(read(text, answersOf({ ordreDatesQif: { 'bank nn/nn/nnnn': 'mois' } })).rows.map((r) => r[0])).toEqual(['2024-03-04', '2024-05-04']);
  });

  const BANK = '!Type:Bank\r\nD15/03/2024\r\nT-1,00\r\nPA\r\n^\r\nD16/03/2024\r\nT-2,00\r\nPB';
  it.each([
    ['the last record without its ^', BANK],
    ['the last record without its ^, then a DOS end-of-file byte', `${BANK}\r\n\u001a`],
    ['a DOS end-of-file byte after the last ^', `${BANK}\r\n^\r\n\u001a\r\n`],
  ])('reads %s', (_, text) => {
    expect(read(text).rows).toEqual([
      ['2024-03-15', 'A', -1, 'qif|2024-03-15|-1.00|a|0'],
      ['2024-03-16', 'B', -2, 'qif|2024-03-16|-2.00|b|0'],
    ]);
  });

  it.each([
    ['a record without its ^ before the next section', '!Type:Bank\nD15/03/2024\nT-1.00\n^\nD16/03/2024\nT-2.00\n!Type:CCard\nD17/03/2024\nT-3.00\n^\n', 'Fichier QIF illisible : opération sans ^ final ligne 5'],
    ['an impossible date', '!Type:Bank\nD31/02/2024\nT-1.00\n^\n', 'Fichier QIF illisible : date illisible « 31/02/2024 » ligne 2'],
    ['dates read both ways', '!Type:Bank\nD15/03/2024\nT-1\n^\nD03/15/2024\nT-1\n^\n', 'Fichier QIF illisible : dates contradictoires « 15/03/2024 » et « 03/15/2024 » ligne 5'],
    ['a text amount', '!Type:Bank\n\nD15/03/2024\nTdouze\n^\n', 'Fichier QIF illisible : montant illisible « douze » ligne 3'],
  ])('stops on %s, naming the line', (_, text, message) => {
    expect(() => read(text)).toThrow(new StatementError(message));
  });
});
