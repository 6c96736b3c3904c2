import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG, type Transaction } from '../domain';
import { SLICE, documentText } from './document-text';

const records = (count: number) =>
  Array.from({ length: count }, (_, i) => ({ id: `r${i}`, description: `n°${i} "é"\n`, montant: -i / 100 }) as unknown as Transaction);

afterEach(() => vi.useRealTimers());

describe('documentText', () => {
  it.each([0, 1, SLICE, 2 * SLICE + 1])('writes %i records as JSON.stringify does', async (count) => {
    const document = { version: 1, transactions: records(count), config: DEFAULT_CONFIG, importedHashes: ['a|b', 'c'] };
    expect(await documentText(document)).toBe(JSON.stringify(document));
  });

  it('gives the page its thread back between slices', async () => {
    vi.useFakeTimers();
    const document = { version: 1, transactions: records(SLICE + 1), config: DEFAULT_CONFIG, importedHashes: [] };
    const expected = JSON.stringify(document);
    let done = false;
    const text = documentText(document).finally(() => (done = true));
    await Promise.resolve();
    expect(done).toBe(false);
    await vi.runAllTimersAsync();
    expect(await text).toBe(expected);
  });
});
