import { describe, expect, it } from 'vitest';
import { readAmountInput } from './amount-input';

describe('readAmountInput', () => {
  it.each([
    ['12,50', 12.5],
    ['12.50', 12.5],
    ['12,5', 12.5],
    ['0,99', 0.99],
    ['12', 12],
    ['1 234,50', 1234.5],
    ['1\u00a0234,50', 1234.5],
    ['1\u202f234,50', 1234.5],
    ['12 345 678,9', 12345678.9],
    ['1234,50', 1234.5],
    ['  7,05 ', 7.05],
    ['-3,20', -3.2],
    ['\u22123,20', -3.2],
    ['+3,20', 3.2],
  ])('reads %j as %d', (text, value) => {
    expect(readAmountInput(text)).toBe(value);
  });

  it.each([
    [''],
    [','],
    ['12,'],
    ['12,505'],
    ['1 23,50'],
    ['12 34'],
    ['1,234,50'],
    ['12,50 €'],
    ['abc'],
    ['1e3'],
    ['--2'],
    ['0x10'],
  ])('refuses %j', (text) => {
    expect(readAmountInput(text)).toBeNull();
  });
});
