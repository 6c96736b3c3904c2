import { describe, expect, it } from 'vitest';
import { agreeing, groupedOperationCount, operationCount } from './plural';

describe('agreeing', () => {
  it.each([
    [0, 'ligne'],
    [1, 'ligne'],
    [2, 'lignes'],
    [1000, 'lignes'],
  ])('%d → %j', (count, word) => {
    expect(agreeing(count, 'ligne')).toBe(word);
  });
});

describe('operationCount', () => {
  it.each([
    [0, undefined, '0 opération'],
    [1, undefined, '1 opération'],
    [2, undefined, '2 opérations'],
    [1234, undefined, '1234 opérations'],
    [0, 'supprimée', '0 opération supprimée'],
    [1, 'importée', '1 opération importée'],
    [3, 'supprimée', '3 opérations supprimées'],
  ])('%d, %j → %j', (count, participle, text) => {
    expect(operationCount(count, participle)).toBe(text);
  });
});

describe('groupedOperationCount', () => {
  it.each([
    [0, '0 opération'],
    [1, '1 opération'],
    [999, '999 opérations'],
    [12_345, '12\u202f345 opérations'],
  ])('%d → %j', (count, text) => {
    expect(groupedOperationCount(count)).toBe(text);
  });
});
