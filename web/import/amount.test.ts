import { describe, expect, it } from 'vitest';
import { formatTwoDecimals, parseAmount } from './amount';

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
  ])('%j reads as %d', (cell, value) => {
    expect(parseAmount(cell)).toBe(value);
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
