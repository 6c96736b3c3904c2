import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { memoize } from './text';

describe('memoize', () => {
  it('gives each text the value first computed for it, repeated or not', () => {
    fc.assert(
      fc.property(fc.array(fc.constantFrom('', 'a', 'b', 'ab', 'a'.repeat(20)).map((t) => [...t].join('')), { maxLength: 30 }), (texts) => {
        const first = new Map<string, { text: string }>();
        const remembered = memoize((text) => ({ text }));
        for (const text of texts) {
          const value = remembered(text);
          expect(value.text).toBe(text);
          if (!first.has(text)) first.set(text, value);
          expect(value).toBe(first.get(text));
        }
      }),
    );
  });
});
