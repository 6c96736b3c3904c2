import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { StatementError } from './format';
import { locateColumns, parseStatement } from './statement';

const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url), 'utf8');

const EN = 'Completed Date,Description,Amount,Fee,Currency,State,Type,Balance';
const row = (cells: Partial<Record<'date' | 'desc' | 'amount' | 'fee' | 'cur' | 'state', string>>) =>
  [cells.date ?? '2024-03-15', cells.desc ?? 'Shop', cells.amount ?? '-1.00', cells.fee ?? '0', cells.cur ?? 'EUR',
    cells.state ?? 'COMPLETED', 'CARD_PAYMENT', '10'].join(',');
const statement = (...rows: string[]) => [EN, ...rows].join('\n');

describe('parseStatement', () => {
  it('reads a Revolut export: completed euro rows only, fee subtracted, pending and foreign rows ignored', () => {
    const parsed = parseStatement(fixture('account-statement_en.csv'));
    expect(parsed.total).toBe(9);
    expect(parsed.ignored).toBe(4);
    expect(parsed.rows).toEqual([
      { date: '2024-03-01', description: 'Salaire ACME', montant: 2500, type: 'TOPUP', hash: '2024-03-01|2500.00|salaire acme|2596.70' },
      { date: '2024-03-03', description: 'Netflix.com', montant: -13.49, type: 'CARD_PAYMENT', hash: '2024-03-03|-13.49|netflix.com|2583.21' },
      { date: '2024-03-15', description: 'Boulangerie du Port', montant: -12.5, type: 'CARD_PAYMENT', hash: '2024-03-15|-12.50|boulangerie du port|2570.71' },
      { date: '2024-03-16', description: 'Café "Le Zinc", Paris', montant: -4.2, type: 'CARD_PAYMENT', hash: '2024-03-16|-4.20|café "le zinc", paris|2566.51' },
      { date: '2024-03-25', description: 'Metal plan fee', montant: -13.99, type: 'FEE', hash: '2024-03-25|-13.99|metal plan fee|2552.52' },
    ]);
  });

  it('reads a French export with accented states and a withdrawal fee', () => {
    const parsed = parseStatement(fixture('releve_fr.csv'));
    expect([parsed.total, parsed.ignored]).toEqual([5, 1]);
    expect(parsed.rows.map((r) => [r.date, r.description, r.montant, r.type])).toEqual([
      ['2024-04-03', 'Carrefour City', -23.15, 'PAIEMENT PAR CARTE'],
      ['2024-04-06', 'UBER TRIP 4411', -11.8, 'PAIEMENT PAR CARTE'],
      ['2024-04-06', 'UBER TRIP 4411', -11.8, 'PAIEMENT PAR CARTE'],
      ['2024-04-09', 'Retrait DAB', -40.5, 'RETRAIT'],
    ]);
  });

  it('reads French and English headers in any column order, with either delimiter, to the same rows', () => {
    const fr = 'Date de fin;Description;Montant;Frais;Devise;État;Type;Solde\n2024-03-15 10:22:31;"Boulangerie; du Port";-12,50;0;EUR;TERMINÉ;Carte;84,2';
    const en = ' SOLDE ,Type,state,CURRENCY,Fee,AMOUNT,description,completed date\n84.20,Carte,completed ,eur,0,-12.5,"Boulangerie; du Port",2024-03-15 10:22:31';
    const expected = { rows: [{ date: '2024-03-15', description: 'Boulangerie; du Port', montant: -12.5, type: 'Carte', hash: '2024-03-15|-12.50|boulangerie; du port|84.20' }], ignored: 0, total: 1 };
    expect(parseStatement(fr)).toEqual(expected);
    expect(parseStatement(en)).toEqual(expected);
  });

  it.each([
    ['an empty text', ''],
    ['blank lines only', '\n  \r\n\t\n'],
    ['a header alone', `${EN}\n\n`],
    ['lines ended by a lone CR', `${EN}\r${row({})}\r${row({})}`],
    ['only rows shorter than the header', `${EN}\na,b,c\n2024-03-15,Shop,-1`],
  ])('gives the empty result for %s', (_, text) => {
    expect(parseStatement(text)).toEqual({ rows: [], ignored: 0, total: 0 });
  });

  it('skips blank lines anywhere and reads CR LF like LF', () => {
    const lf = statement(row({ desc: 'A' }), row({ desc: 'B' }));
    const crlf = `\r\n \u00a0\r\n${EN}\r\n\r\n${row({ desc: 'A' })}\r\n\t\r\n${row({ desc: 'B' })}\r\n`;
    expect(parseStatement(crlf)).toEqual(parseStatement(lf));
    expect(parseStatement(lf).rows.map((r) => r.description)).toEqual(['A', 'B']);
  });

  it('counts rows with extra fields and skips rows with one field too few', () => {
    const parsed = parseStatement(statement(`${row({ desc: 'Long' })},extra,more`, row({ desc: 'Short' }).replace(/,10$/, '')));
    expect(parsed.total).toBe(1);
    expect(parsed.rows.map((r) => r.description)).toEqual(['Long']);
  });

  it.each([
    ['COMPLETED', 'EUR', true],
    ['TERMINÉ', 'EUR', true],
    ['Terminé', '', true],
    ['completed ', ' eur ', true],
    ['\u00a0Termine\u202f', 'Eur', true],
    ['PENDING', 'EUR', false],
    ['EN ATTENTE', 'EUR', false],
    ['REVERTED', 'EUR', false],
    ['DECLINED', 'EUR', false],
    ['', 'EUR', false],
    ['COMPLETED', 'USD', false],
    ['COMPLETED', 'ÉUR', false],
  ])('state %j with currency %j is accepted: %s', (state, cur, accepted) => {
    const parsed = parseStatement(statement(row({ state, cur })));
    expect([parsed.rows.length, parsed.ignored, parsed.total]).toEqual(accepted ? [1, 0, 1] : [0, 1, 1]);
  });

  it.each([
    ['-20.00', '0.50', -20.5],
    ['100', '1', 99],
    ['"-12,5"', '', -12.5],
    ['0.00', '13.99', -13.99],
    ['abc', '0', 0],
    ['0.1', '-0.2', 0.3],
    ['1.005', '0', 1],
    ['-0.004', '0', 0],
  ])('amount %j with fee %j gives %d', (amount, fee, montant) => {
    const [parsed] = parseStatement(statement(row({ amount, fee }))).rows;
    expect(Object.is(parsed.montant, montant)).toBe(true);
  });

  // An infinite amount would be saved as null: it reads as 0, like a cell that is no number.
  it.each([
    ['1e999', '0', '2024-03-15|0.00|x|0.00'],
    ['-1e999', '1', '2024-03-15|-1.00|x|0.00'],
    ['1.7e308', '-1.7e308', '2024-03-15|0.00|x|0.00'],
  ])('reads amount %j with fee %j, beyond a double, as the hash %j', (amount, fee, hash) => {
    const text = 'Completed Date,Description,Amount,Fee,State,Balance\n' + `2024-03-15,X,${amount},${fee},COMPLETED,1e999`;
    const [parsed] = parseStatement(text).rows;
    expect(Number.isFinite(parsed.montant) && parsed.hash).toBe(hash);
  });

  // A spreadsheet saved the statement again, writing digit groups into amounts, fees and balances.
  it.each([
    ['2.500,00', '0,00', '12.345,67', 2500, '2024-03-15|2500.00|x|12345.67'],
    ['"2,500.00"', '0.00', '"12,345.67"', 2500, '2024-03-15|2500.00|x|12345.67'],
    ['-1.234,56', '1,00', '1.000,00', -1235.56, '2024-03-15|-1235.56|x|1000.00'],
    ['"-1 234,56"', '0', '"1 000,5"', -1234.56, '2024-03-15|-1234.56|x|1000.50'],
    ["-1'234.56", '0', "1'000", -1234.56, '2024-03-15|-1234.56|x|1000.00'],
  ])('reads amount %j with fee %j and balance %j at their scale', (amount, fee, balance, montant, hash) => {
    const text = `Completed Date;Description;Amount;Fee;Currency;State;Balance\n2024-03-15;X;${amount};${fee};EUR;COMPLETED;${balance}`;
    expect(parseStatement(text).rows[0]).toMatchObject({ montant, hash });
  });

  it('writes a zero amount 0.00 in the hash, never -0.00', () => {
    expect(parseStatement(statement(row({ amount: '-0.001', desc: 'X' }))).rows[0].hash).toBe('2024-03-15|0.00|x|10.00');
  });

  // A spreadsheet that saved the statement again writes its dates day first.
  it.each([
    ['2024-03-15 10:22:31', '2024-03-15', '2024-03-15|-1.00|shop|10.00'],
    ['2024-03-15', '2024-03-15', '2024-03-15|-1.00|shop|10.00'],
    ['15/03/2024 10:22', '2024-03-15', '2024-03-15|-1.00|shop|10.00'],
    ['03/01/2024 09:00', '2024-01-03', '2024-01-03|-1.00|shop|10.00'],
    ['3/1/2024', '2024-01-03', '2024-01-03|-1.00|shop|10.00'],
    [' 2024-03-15 ', '2024-03-15', '2024-03-15|-1.00|shop|10.00'],
  ])('takes the date of %j as %j', (date, expected, hash) => {
    expect(parseStatement(statement(row({ date }), row({ date }))).rows.map((r) => [r.date, r.hash])).toEqual([[expected, hash], [expected, hash]]);
  });

  it.each([
    ['', 'Relevé Revolut illisible : date illisible «  » ligne 3.'],
    ['2024-02-30', 'Relevé Revolut illisible : date illisible « 2024-02-30 » ligne 3.'],
    ['2024-03-155', 'Relevé Revolut illisible : date illisible « 2024-03-155 » ligne 3.'],
    ['03/15/2024', 'Relevé Revolut illisible : date illisible « 03/15/2024 » ligne 3.'],
    ['mars 2024', 'Relevé Revolut illisible : date illisible « mars 2024 » ligne 3.'],
  ])('refuses a completed row dated %j, naming its line', (date, message) => {
    expect(() => parseStatement(statement(row({}), row({ date })))).toThrow(new StatementError(message));
  });

  it('tells rows apart by balance, and only when the statement has a balance column', () => {
    const withBalance = 'Completed Date,Description,Amount,State,Balance\n2024-03-15,Uber,-5,COMPLETED,10\n2024-03-15,Uber,-5,COMPLETED,5\n2024-03-16,Uber,-5,COMPLETED,';
    const without = 'Completed Date,Description,Amount,State\n2024-03-15,UBER,-5,COMPLETED\n2024-03-15,Uber,-5,COMPLETED';
    expect(parseStatement(withBalance).rows.map((r) => r.hash)).toEqual(['2024-03-15|-5.00|uber|10.00', '2024-03-15|-5.00|uber|5.00', '2024-03-16|-5.00|uber|0.00']);
    expect(parseStatement(without).rows.map((r) => r.hash)).toEqual(['2024-03-15|-5.00|uber|', '2024-03-15|-5.00|uber|']);
    expect(parseStatement(without).rows[0].description).toBe('UBER');
  });

  it.each([
    ['State', { total: 1, ignored: 1, rows: [] }],
    ['Currency', { montant: -5, hash: '2024-03-15|-5.00|uber|3.00' }],
    ['Amount', { montant: -1, hash: '2024-03-15|-1.00|uber|3.00' }],
    ['Fee', { montant: -4, hash: '2024-03-15|-4.00|uber|3.00' }],
    ['Completed Date', { refused: 'Relevé Revolut illisible : date illisible «  » ligne 2.' }],
    ['Description', { description: '', hash: '2024-03-15|-5.00||3.00' }],
    ['Type', { type: '' }],
    ['Balance', { hash: '2024-03-15|-5.00|uber|' }],
  ])('reads a statement without a %s column', (missing, expected) => {
    const header = ['Completed Date', 'Description', 'Amount', 'Fee', 'Currency', 'State', 'Type', 'Balance'];
    const cells = ['2024-03-15', 'Uber', '-4', '1', 'USD', 'COMPLETED', 'CARD', '3'];
    const keep = header.map((h) => h !== missing);
    const text = [header.filter((_, i) => keep[i]), cells.filter((_, i) => keep[i])].map((l) => l.join(',')).join('\n');
    const parse = () => parseStatement(text.replace('USD', missing === 'Currency' ? 'USD' : 'EUR'));
    if ('refused' in expected) expect(parse).toThrow(new StatementError(expected.refused));
    else if ('rows' in expected) expect(parse()).toEqual(expected);
    else expect(parse().rows[0]).toMatchObject(expected);
  });
});

describe('locateColumns', () => {
  it('finds each role by its normalised header, the leftmost of two, -1 when absent', () => {
    expect(locateColumns(['Montant', ' AMOUNT ', '\ufeffÉtat', 'Date de fin', 'Etat', 'X'])).toEqual({
      dateFin: 3, description: -1, montant: 0, frais: -1, devise: -1, etat: 2, type: -1, solde: -1,
    });
  });
});
