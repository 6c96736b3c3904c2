import { describe, expect, it } from 'vitest';
import { judgeDateOrder, judgeDecimalMark, markOfCell, readAmount, readCompactDate, readDate, readLoneAmount, dateParts } from './cell-reading';

// Each cell as read with "," as the decimal mark, with ".", and on its own.
describe('amount cells', () => {
  it.each([
    ['-12,50', '-12.50', null, '-12.50'],
    ['-12.50', null, '-12.50', '-12.50'],
    ['2500', '2500.00', '2500.00', '2500.00'],
    ['-3.50', null, '-3.50', '-3.50'],
    ['-1,234.56', null, '-1234.56', '-1234.56'],
    ['2.500,00', '2500.00', null, '2500.00'],
    ['-1.234,56', '-1234.56', null, '-1234.56'],
    ['1 234,56', '1234.56', null, '1234.56'],
    ['1\u00a0234,56', '1234.56', null, '1234.56'],
    ['1\u202f234\u202f567,8', '1234567.80', null, '1234567.80'],
    ["1'234.56", null, '1234.56', '1234.56'],
    ['1’234,56', '1234.56', null, '1234.56'],
    ['1,234', '1.23', '1234.00', '1234.00'],
    ['1.234', '1234.00', '1.23', '1234.00'],
    ['1.234.567', '1234567.00', null, '1234567.00'],
    ['\u221212,50', '-12.50', null, '-12.50'],
    ['12,50-', '-12.50', null, '-12.50'],
    ['+7', '7.00', '7.00', '7.00'],
    ['-12,50 €', '-12.50', null, '-12.50'],
    ['€ 12.5', null, '12.50', '12.50'],
    [' -0,001 ', '0.00', null, null],
    ['.5', null, '0.50', '0.50'],
    ['12.', null, '12.00', '12.00'],
    // A mark that groups must group exactly three digits, and one kind of mark groups a cell.
    ['12.34.567', null, null, null],
    ['1.23,45', null, null, null],
    ['12 34,50', null, null, null],
    ['1.234 567,00', null, null, null],
    ['-12,50-', null, null, null],
    ['--1', null, null, null],
    ['', null, null, null],
    ['-', null, null, null],
    ['abc', null, null, null],
    ['1e3', null, null, null],
    ['(12,50)', null, null, null],
    ['1'.repeat(400), null, null, null],
  ])('%j reads as %j with a comma, %j with a point, %j alone', (cell, comma, point, alone) => {
    expect([readAmount(cell, ','), readAmount(cell, '.'), readLoneAmount(cell)]).toEqual([comma, point, alone]);
  });

  it.each([
    ['whole amounts first, then cents after a point and a grouping comma', ['-800', '2500', '-60', '-100', '50', '-3.50', '-1,234.56'], '.'],
    ['a French bank', ['-12,50', '2 500,00', '-60', '1 234,56'], ','],
    ['a spreadsheet\'s German form', ['2.500,00', '-1.234,56', '-60'], ','],
    ['most cells with a point, one with a comma', ['-3.50', '12.00', '-1,50'], '.'],
    ['only whole amounts', ['-800', '2500'], ','],
    ['only groups of three', ['1,234', '-2,500'], ','],
  ] as const)('judges the decimal mark of %s from every cell', (_, cells, mark) => {
    expect(judgeDecimalMark(cells, ',')).toBe(mark);
  });

  it('tells a lone cell\'s mark only where the cell shows it', () => {
    expect(['1,5', '1.50', '1,234.5', '1.234,5', '1,234', '1.234', '1.234.567', '12'].map(markOfCell)).toEqual([',', '.', '.', ',', null, null, ',', null]);
  });
});

describe('date cells', () => {
  it.each([
    ['2024-03-15', 'jour', '2024-03-15'],
    ['2024-03-15 10:22:31', 'mois', '2024-03-15'],
    ['2024-03-15T10:22:31', 'jour', '2024-03-15'],
    ['2024/3/5', 'jour', '2024-03-05'],
    ['03/01/2024 09:00', 'jour', '2024-01-03'],
    ['03/01/2024', 'mois', '2024-03-01'],
    ['15.03.2024', 'jour', '2024-03-15'],
    ['3/1/24', 'jour', '2024-01-03'],
    ['15/03/69', 'jour', '2069-03-15'],
    ['15/03/70', 'jour', '1970-03-15'],
    ['15/03/99', 'jour', '1999-03-15'],
    ['29/02/2024', 'jour', '2024-02-29'],
    ['29/02/2023', 'jour', null],
    ['31/04/2024', 'jour', null],
    ['2024-02-30', 'jour', null],
    ['2024-13-01', 'jour', null],
    ['9999-99-99', 'jour', null],
    ['0000-01-01', 'jour', null],
    ['15/03/2024', 'mois', null],
    ['15/03/202', 'jour', null],
    ['15/03/20245', 'jour', null],
    ['123/03/2024', 'jour', null],
    [' 2024-03-15', 'jour', null],
    ['', 'jour', null],
    ['２０２４-03-15', 'jour', null],
  ] as const)('%j read %s first is %j', (cell, order, date) => {
    expect(readDate(cell, order)).toBe(date);
  });

  it.each([
    ['20240315', '2024-03-15'],
    ['20240315120000.000[-5:EST]', '2024-03-15'],
    ['20240230', null],
    ['20241301', null],
    ['2024', null],
  ])('compact %j is %j', (cell, date) => {
    expect(readCompactDate(cell)).toBe(date);
  });

  it.each([
    ['a day above 12 first', ['03/04/2024', '15/04/2024'], { order: 'jour' }],
    ['a day above 12 second', ['04/03/2024', '04/15/2024'], { order: 'mois' }],
    ['every day at most 12', ['03/04/2024', '05/04/2024'], null],
    ['year-first dates only', ['2024-03-15'], null],
    ['both ways', ['15/03/2024', '01/02/2024', '03/15/2024'], { conflict: [0, 2] }],
  ] as const)('judges the order of dates with %s from every one', (_, cells, found) => {
    expect(judgeDateOrder(cells.map(dateParts))).toEqual(found);
  });
});
