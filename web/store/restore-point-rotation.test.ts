import { describe, expect, it } from 'vitest';
import { MAX_TOTAL_BYTES, restorePointsToDrop, type RestorePointSize } from './restore-point-rotation';

const MB = 1024 * 1024;
const at = (day: number, hour: number) => new Date(2026, 11, day, hour).getTime();

/** Restore points given as [day of December, hour, size in MB]; ids in order of the list. */
const list = (entries: [number, number, number?][]): RestorePointSize[] =>
  entries.map(([day, hour, mb = 1], i) => ({ id: i + 1, takenAt: at(day, hour), bytes: mb * MB }));

describe('restorePointsToDrop', () => {
  it.each<[string, [number, number, number?][], number[]]>([
    ['none', [], []],
    ['ten on one day: all kept', Array.from({ length: 10 }, (_, i): [number, number] => [15, i]), []],
    ['twelve on one day: the second oldest goes, the first of the day stays', Array.from({ length: 12 }, (_, i): [number, number] => [15, i]), [2]],
    [
      'twelve today and one on each of 9 earlier days: the first of today stays, days beyond the 7th go',
      [...Array.from({ length: 9 }, (_, i): [number, number] => [1 + i, 12]), ...Array.from({ length: 12 }, (_, i): [number, number] => [15, i])],
      [11, 3, 2, 1],
    ],
    [
      'the first of each older day is the one kept',
      [[10, 8], [10, 9], [10, 10], ...Array.from({ length: 10 }, (_, i): [number, number] => [15, i])],
      [3, 2],
    ],
    ['days need not follow each other', [[1, 9], [20, 9], [3, 9], [28, 9]], []],
    ['over 50 MB: the oldest go first', [[1, 9, 20], [2, 9, 20], [3, 9, 20]], [1]],
    ['exactly 50 MB stays', [[1, 9, 25], [2, 9, 25]], []],
    ['out of order in the list, by time taken', [[5, 9, 30], [1, 9, 30], [3, 9, 10]], [2]],
  ])('%s', (_, entries, dropped) => {
    expect(restorePointsToDrop(list(entries))).toEqual(dropped);
  });

  it('what stays always fits the limit', () => {
    const big = list(Array.from({ length: 30 }, (_, i): [number, number, number] => [1 + (i % 28), i % 24, 7]));
    const dropped = new Set(restorePointsToDrop(big));
    const total = big.filter((s) => !dropped.has(s.id)).reduce((sum, s) => sum + s.bytes, 0);
    expect(total).toBeLessThanOrEqual(MAX_TOTAL_BYTES);
  });
});
