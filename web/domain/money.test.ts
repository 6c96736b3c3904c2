import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { formatAmount, formatCount, formatEuros, formatSignedEuros } from './money';

describe('formatAmount', () => {
  it.each([
    [0, '0,00 €'],
    [12.5, '12,50 €'],
    [7, '7,00 €'],
    [999.99, '999,99 €'],
    [1234, '1\u202f234,00 €'],
    [-1234, '-1\u202f234,00 €'],
    [1234567.891, '1\u202f234\u202f567,89 €'],
    [-100000, '-100\u202f000,00 €'],
    [1e21, '1\u202f000\u202f000\u202f000\u202f000\u202f000\u202f000\u202f000,00 €'],
  ])('%d → %j', (amount, text) => {
    expect(formatAmount(amount)).toBe(text);
  });

  it.each([
    [0.005, '0,01 €'],
    [-0.005, '-0,01 €'],
    [0.004, '0,00 €'],
    [1.005, '1,01 €'],
    [2.675, '2,68 €'],
    [-2.675, '-2,68 €'],
    [999.995, '1\u202f000,00 €'],
    [0.994999, '0,99 €'],
    [1.5e-7, '0,00 €'],
  ])('rounds halves of the written decimal away from zero: %d → %j', (amount, text) => {
    expect(formatAmount(amount)).toBe(text);
  });

  it.each([
    [-0, '0,00 €'],
    [-0.004, '0,00 €'],
  ])('writes no sign on an amount that rounds to zero: %d → %j', (amount, text) => {
    expect(formatAmount(amount)).toBe(text);
  });

  // Only the rounding is compared: engines differ on the grouping space.
  it('rounds as fr-FR Intl formatting does', () => {
    const intl = new Intl.NumberFormat('fr-FR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
    const amounts = fc.oneof(
      fc.double({ min: -1e12, max: 1e12, noNaN: true }),
      fc.integer({ min: -1e9, max: 1e9 }).map((cents) => cents / 100 + 0.005),
    );
    fc.assert(
      fc.property(amounts, (amount) => {
        const intlText = intl.format(amount).replace(/\u00a0/g, '\u202f').replace(/^-(0,00)$/, '$1');
        expect(formatAmount(amount)).toBe(`${intlText} €`);
      }),
      { numRuns: 2000 },
    );
  });
});

describe('formatEuros', () => {
  it.each([
    [0, '0 €'],
    [1234, '1\u202f234 €'],
    [999.5, '1\u202f000 €'],
    [2.5, '3 €'],
    [-2.5, '-2 €'],
    [-2.6, '-3 €'],
    [-1234.4, '-1\u202f234 €'],
    [123456789, '123\u202f456\u202f789 €'],
    [-0.3, '0 €'],
  ])('%d → %j', (amount, text) => {
    expect(formatEuros(amount)).toBe(text);
  });
});

describe('formatSignedEuros', () => {
  it.each([
    [0, '+0 €'],
    [-0, '+0 €'],
    [150.4, '+150 €'],
    [2.5, '+3 €'],
    [-2.5, '\u22123 €'],
    [-1234, '\u22121\u202f234 €'],
    [-0.3, '+0 €'],
    [-0.4, '+0 €'],
    [-0.5, '\u22121 €'],
    [1000000, '+1\u202f000\u202f000 €'],
  ])('%d → %j', (amount, text) => {
    expect(formatSignedEuros(amount)).toBe(text);
  });

  it('uses U+2212 and never the hyphen-minus', () => {
    expect(formatSignedEuros(-5)).not.toContain('-');
  });
});

describe('wrong-shaped amounts from restored records', () => {
  it.each([
    ['12.5', '12,50 €', '13 €', '+13 €'],
    ['abc', 'NaN €', 'NaN €', '+NaN €'],
    [undefined, 'NaN €', 'NaN €', '+NaN €'],
    [Infinity, '∞ €', '∞ €', '+∞ €'],
    [-Infinity, '-∞ €', '-∞ €', '\u2212∞ €'],
  ])('%j is written without failing', (amount, plain, whole, signed) => {
    const value = amount as number;
    expect([formatAmount(value), formatEuros(value), formatSignedEuros(value)]).toEqual([plain, whole, signed]);
  });
});

it.each([
  [0, '0'],
  [999, '999'],
  [12_345, '12\u202f345'],
  [1_234_567, '1\u202f234\u202f567'],
])('formatCount(%d) is %j, grouped with narrow no-break spaces', (count, text) => {
  expect(formatCount(count)).toBe(text);
});
