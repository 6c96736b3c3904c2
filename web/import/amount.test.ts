import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { balanceText, formatTwoDecimals, netAmountText, parseAmount } from './amount';

describe('parseAmount', () => {
  it.each([
    [undefined, 0],
    ['', 0],
    ['-12.50', -12.5],
    ['-12,5', -12.5],
    ['1 234,5', 1234.5],
    ['1\u00a0234,5', 1234.5],
    ['1\u202f234,5', 1234.5],
    ['1,234.56', 1.234],
    ['+7', 7],
    ['.5', 0.5],
    ['-.5', -0.5],
    ['5.', 5],
    ['1e3', 1000],
    ['2,5E-1x', 0.25],
    ['1e', 1],
    ['12€', 12],
    ['abc', 0],
    ['-', 0],
    ['Infinity', 0],
    ['€12', 0],
    ['1e999', 0],
    ['-1e999', 0],
    ['1'.repeat(400), 0],
    ['1e308', 1e308],
  ])('%j reads as %d', (cell, value) => {
    expect(parseAmount(cell)).toBe(value);
  });
});

// The reading by the rules alone, without the fast path for plain numbers.
function readByRules(cell: string): number {
  const match = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?/.exec(cell.replace(/\s/g, '').replace(',', '.'));
  const value = match ? Number(match[0]) : 0;
  return Number.isFinite(value) ? value : 0;
}

const cell = fc.array(fc.constantFrom('0', '1', '9', '.', ',', '-', '+', 'e', ' ', '\u00a0', 'x'), { maxLength: 12 }).map((c) => c.join(''));
// Plain euros and cents, up to and beyond the whole-cents shortcut's ten digits.
const plainCell = fc.tuple(fc.constantFrom('', '-', '+'), fc.stringMatching(/^\d{1,12}$/), fc.constantFrom('', '.', '.5', '.05', '.99', '.999'))
  .map((parts) => parts.join(''));

describe('parseAmount against the rules', () => {
  it('reads any cell as the rules do', () => {
    fc.assert(fc.property(fc.oneof(cell, fc.string()), (text) => {
      expect(Object.is(parseAmount(text), readByRules(text))).toBe(true);
    }), { numRuns: 2000 });
  });
});

describe('netAmountText and balanceText against the rules', () => {
  it('take and write the amount minus the fee, and the balance, as the rules do', () => {
    const anyCell = fc.oneof(plainCell, cell);
    fc.assert(
      fc.property(anyCell, anyCell, (amount, fee) => {
        const difference = readByRules(amount) - readByRules(fee);
        expect(netAmountText(amount, fee)).toBe(formatTwoDecimals(Number.isFinite(difference) ? difference : 0));
        expect(balanceText(amount)).toBe(formatTwoDecimals(readByRules(amount)));
      }),
      { numRuns: 3000 },
    );
  });
});

// Cells already written with two decimals are kept as read; these are written almost so.
describe('netAmountText and balanceText near the form they write', () => {
  it.each([
    ['12.34', '0.00', '12.34'],
    ['12.34', '-0.00', '12.34'],
    ['12.34', '1.00', '11.34'],
    ['0.50', '', '0.50'],
    ['-0.50', '', '-0.50'],
    ['-0.00', '', '0.00'],
    ['-0.00', '-0.00', '0.00'],
    ['+1.50', '', '1.50'],
    ['01.50', '', '1.50'],
    ['00.00', '', '0.00'],
  ])('%j minus %j is %j, and the same as a balance', (amount, fee, text) => {
    expect(netAmountText(amount, fee)).toBe(text);
    expect(balanceText(amount)).toBe(netAmountText(amount, ''));
  });
});

describe('formatTwoDecimals', () => {
  it.each([
    [-12.5, '-12.50'],
    [0.125, '0.13'],
    [-0.125, '-0.13'],
    [0.375, '0.38'],
    [1.005, '1.00'], // the double just below 1.005
    [-0.004, '0.00'],
    [-0, '0.00'],
    [1234567.891, '1234567.89'],
    [1e21, '1000000000000000000000.00'],
    [-1e22, '-10000000000000000000000.00'],
  ])('%d is written %j', (value, text) => {
    expect(formatTwoDecimals(value)).toBe(text);
  });
});
