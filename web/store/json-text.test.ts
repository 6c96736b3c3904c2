import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { jsonText } from './json-text';

describe('jsonText', () => {
  it('writes what JSON.stringify with two-space indentation writes', () => {
    const values = fc.anything({
      withBoxedValues: true,
      withDate: true,
      withNullPrototype: true,
      withSparseArray: true,
      withMap: true,
      withSet: true,
      withTypedArray: true,
      key: fc.oneof(fc.string(), fc.constantFrom('__proto__', 'toJSON', 'length')),
    });
    fc.assert(
      fc.property(values, (value) => {
        expect(jsonText(value)).toBe(JSON.stringify(value, null, 2));
      }),
      { numRuns: 1000 },
    );
  });

  it.each([
    ['a toJSON member', { a: { toJSON: (key: string) => `clé ${key}` } }],
    ['members without JSON', { a: undefined, b: () => 1, c: Symbol('s'), d: [undefined, () => 1] }],
    ['odd numbers', [NaN, -0, Infinity, 1e21, 5e-7]],
    ['lone surrogates', ['\ud800', 'a\u2028b']],
  ])('writes %s as JSON.stringify does', (_, value) => {
    expect(jsonText(value)).toBe(JSON.stringify(value, null, 2));
  });

  it('refuses what JSON.stringify refuses', () => {
    const loop: Record<string, unknown> = {};
    loop.self = { back: loop };
    expect(() => jsonText(loop)).toThrow(TypeError);
    expect(() => jsonText({ n: 1n })).toThrow(TypeError);
  });

  it('writes a value nested far deeper than the engine’s own writer can', () => {
    const depth = 10_000;
    let value: unknown = 'fond';
    for (let i = 0; i < depth; i++) value = [value];
    expect(() => JSON.stringify(value, null, 2)).toThrow(RangeError);
    const lines = jsonText(value)!.split('\n');
    expect(lines.slice(0, 3)).toEqual(['[', '  [', '    [']);
    expect(lines).toHaveLength(2 * depth + 1);
    expect(lines[depth]).toBe(`${'  '.repeat(depth)}"fond"`);
  });
});
