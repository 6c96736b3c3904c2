import { expect, it } from 'vitest';
import { fromBase64, sequenceOf, toBase64, updateName } from './bridge';

it.each([0, 1, 2, 3, 4, 5, 0x3000, 0x3001, 100_000])('base64 of %i bytes matches Node’s and reads back', (length) => {
  const bytes = Uint8Array.from({ length }, (_, i) => (i * 7919) & 255);
  const text = toBase64(bytes);
  expect(text).toBe(Buffer.from(bytes).toString('base64'));
  expect(fromBase64(text)).toEqual(bytes);
});

it.each([
  [7, '000000000007.update'],
  [123_456_789_012_345, '123456789012345.update'],
])('update %i is named %s and read back', (sequence, name) => {
  expect(updateName(sequence)).toBe(name);
  expect(sequenceOf(name)).toBe(sequence);
});

it.each(['7.updat', '.000000000007.update.tmp-x', '1234567890123456.update', '-1.update', '../1.update'])(
  '%s is no update name',
  (name) => expect(sequenceOf(name)).toBeNull(),
);
