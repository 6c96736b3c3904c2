import { describe, expect, it } from 'vitest';
import { isRecord } from './field-value';

describe('isRecord', () => {
  it.each([
    [{}, true],
    [{ montant: 1 }, true],
    [Object.create(null), true],
    [JSON.parse('{"__proto__": []}'), true],
    [[], false],
    [[{}], false],
    [null, false],
    [undefined, false],
    ['{}', false],
    [0, false],
  ])('%j → %j', (value, record) => {
    expect(isRecord(value)).toBe(record);
  });
});
