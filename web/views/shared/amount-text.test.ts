import { describe, expect, it } from 'vitest';
import { amountText, isNegative } from './amount-text';

describe('amountText', () => {
  it.each([
    [-1234.5, '-1\u202f234,50 €'],
    [0, '0,00 €'],
    ['12,50', '12,50'],
    ['abc', 'abc'],
    [undefined, ''],
    [null, ''],
    [JSON.parse('{"toString": 1}'), '[object Object]'],
  ])('%j → %j', (montant, text) => {
    expect(amountText(montant)).toBe(text);
  });
});

describe('isNegative', () => {
  it.each([
    [-0.01, true],
    ['-3', true],
    [0, false],
    [-0, false],
    ['abc', false],
    [undefined, false],
    [JSON.parse('{"toString": 1}'), false],
  ])('%j → %j', (montant, negative) => {
    expect(isNegative(montant)).toBe(negative);
  });
});
