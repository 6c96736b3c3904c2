import { describe, expect, it } from 'vitest';
import { formatPercent, formatRate, formatShare, percentTotal, readPercentInput } from './percent';

describe('readPercentInput', () => {
  it.each([
    ['35', 35],
    ['17,5', 17.5],
    ['17.5', 17.5],
    [' 0 ', 0],
    ['100', 100],
    ['100,0', 100],
    ['0,1', 0.1],
    ['20 %', 20],
    ['20%', 20],
  ])('reads %j as %d', (text, value) => {
    expect(readPercentInput(text)).toBe(value);
  });

  it.each([
    ['', 'empty'],
    ['abc', 'not a number'],
    ['-5', 'below 0'],
    ['100,5', 'above 100'],
    ['101', 'above 100'],
    ['1000', 'four digits'],
    ['17,55', 'two decimals'],
    ['17,', 'a comma without decimal'],
    [',5', 'no whole part'],
    ['1e2', 'an exponent'],
    ['1 7', 'a space inside'],
    ['Infinity', 'infinity'],
  ])('refuses %j (%s)', (text) => {
    expect(readPercentInput(text)).toBeNull();
  });
});

it.each([
  [35, '35', '35 %'],
  [17.5, '17,5', '17,5 %'],
  [0, '0', '0 %'],
])('formatPercent(%d) is %j, formatShare %j', (value, text, share) => {
  expect(formatPercent(value)).toBe(text);
  expect(formatShare(value)).toBe(share);
});

it.each([
  [[35, 20, 10, 35], 100],
  [[0.1, 0.2, 0, 0], 0.3],
  [[33.3, 33.3, 33.3, 0.1], 100],
  [[], 0],
])('percentTotal(%j) is %d', (values, total) => {
  expect(percentTotal(values)).toBe(total);
});

describe('formatRate', () => {
  it.each([
    [0.196, '20 %'],
    [0.125, '13 %'],
    [-0.125, '-12 %'],
    [-0.004, '0 %'],
    [-1.5, '-150 %'],
    [12.345, '1235 %'],
  ])('%s → %s', (rate, text) => {
    expect(formatRate(rate)).toBe(text);
  });
});
