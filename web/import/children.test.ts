import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { ChildTable } from './children';

describe('ChildTable', () => {
  it('keeps every edge as a map does, through its growth', () => {
    const edge = fc.tuple(fc.nat(5000), fc.nat(31), fc.nat(1_000_000));
    fc.assert(
      fc.property(fc.array(edge, { maxLength: 3000 }), fc.array(fc.tuple(fc.nat(5000), fc.nat(31)), { maxLength: 50 }), (edges, probes) => {
        const table = new ChildTable();
        const map = new Map<string, number>();
        for (const [node, symbol, child] of edges) {
          table.set(node, symbol, child);
          map.set(`${node},${symbol}`, child);
        }
        for (const [node, symbol] of [...edges, ...probes]) expect(table.get(node, symbol)).toBe(map.get(`${node},${symbol}`) ?? -1);
      }),
      { numRuns: 50 },
    );
  });
});
