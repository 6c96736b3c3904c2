import { describe, expect, it } from 'vitest';
import { countedAmount, storedAmount } from './stored-amount';

describe('a stored amount', () => {
  it.each([
    [-12.5, -12.5],
    ['-12.5', -12.5],
    ['-12.50', -12.5],
    ['12,50', 12.5],
    [' 1 234,50 ', 1234.5],
    ['\u221212,5', -12.5],
    ['-12.555', -12.555],
    [0, 0],
    ['', NaN],
    ['douze', NaN],
    ['1e3', NaN],
    [Infinity, NaN],
    [NaN, NaN],
    [null, NaN],
    [undefined, NaN],
    [true, NaN],
    [[], NaN],
    [{}, NaN],
  ])('%j reads as %d', (value, amount) => {
    expect(storedAmount(value)).toBe(amount);
    expect(countedAmount(value)).toBe(Number.isNaN(amount) ? 0 : amount);
  });
});
