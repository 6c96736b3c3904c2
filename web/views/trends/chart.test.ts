import { describe, expect, it } from 'vitest';
import { bands, labelEvery, linePath, linear, niceTicks, shortCycleLabel } from './chart';

describe('niceTicks', () => {
  it.each([
    [0, 0, [0, 1, 2, 3, 4]],
    [120, 1830, [0, 500, 1000, 1500, 2000]],
    [-250, 900, [-500, 0, 500, 1000]],
    [0, 35, [0, 10, 20, 30, 40]],
    [0.1, 0.3, [0, 0.1, 0.2, 0.3]],
    [-40, -10, [-40, -30, -20, -10, 0]],
  ])('covers %d…%d and zero with round steps', (lo, hi, ticks) => {
    expect(niceTicks(lo, hi)).toEqual(ticks);
  });
});

describe('scales', () => {
  it('maps a domain onto a range, reversed or flat', () => {
    expect(linear([0, 100], [200, 0])(25)).toBe(150);
    expect(linear([5, 5], [10, 0])(7)).toBe(10);
  });

  it('centres equal bands between the edges', () => {
    const b = bands(4, 40, 440);
    expect([b.step, b.center(0), b.center(3)]).toEqual([100, 90, 390]);
    expect(bands(0, 0, 100).step).toBe(100);
  });

  it('counts labels from a band width', () => {
    expect([labelEvery(60, 48), labelEvery(20, 48), labelEvery(0, 48)]).toEqual([1, 3, 48]);
  });
});

describe('linePath', () => {
  it('lifts the pen over missing points', () => {
    expect(linePath([[0, 10], [5.04, 20], null, [15, 0], [20, 1]])).toBe('M0 10L5 20M15 0L20 1');
    expect(linePath([null, null])).toBe('');
  });
});

describe('shortCycleLabel', () => {
  it.each([
    ['2025 février', 'févr. 25'],
    ['2024 mai', 'mai 24'],
    ['mars', 'mars'],
    ['2025 Mars', '2025 Ma…'],
    ['cycle très long', 'cycle t…'],
  ])('writes %s as %s', (label, short) => {
    expect(shortCycleLabel(label)).toBe(short);
  });
});
