import { describe, expect, it } from 'vitest';
import { OVERSCAN, ROW_PITCH, indexAt, offsetOf, totalHeight, visibleRows, type Layout } from './ledger-window';

const plain: Layout = { count: 100_000, open: -1, extra: 0 };
const editing: Layout = { count: 100, open: 10, extra: 200 };

describe('ledger window', () => {
  it.each([
    [plain, 0, 0],
    [plain, ROW_PITCH - 1, 0],
    [plain, ROW_PITCH, 1],
    [plain, -500, 0],
    [plain, 1e12, 99_999],
    [editing, 10 * ROW_PITCH + 200, 10],
    [editing, 11 * ROW_PITCH + 199, 10],
    [editing, 11 * ROW_PITCH + 200, 11],
    [editing, 12 * ROW_PITCH + 200, 12],
  ])('indexAt %j at %d → %d', (layout, y, index) => {
    expect(indexAt(layout, y)).toBe(index);
  });

  it('places rows after the open editor lower by its extra height', () => {
    expect([offsetOf(editing, 10), offsetOf(editing, 11)]).toEqual([680, 11 * ROW_PITCH + 200]);
    expect(totalHeight(editing)).toBe(100 * ROW_PITCH + 200);
    expect(totalHeight(plain)).toBe(100_000 * ROW_PITCH);
  });

  it.each([
    [{ count: 0, open: -1, extra: 0 }, 0, 800, 0, 0],
    [{ count: 5, open: -1, extra: 0 }, 0, 800, 0, 5],
    [plain, 0, 800, 0, Math.floor(800 / ROW_PITCH) + 1 + OVERSCAN],
    [plain, 50_000 * ROW_PITCH, 680, 50_000 - OVERSCAN, 50_010 + 1 + OVERSCAN],
    [plain, 1e12, 800, 99_999 - OVERSCAN, 100_000],
  ])('draws only the rows in view and a margin: %j top %d height %d', (layout, top, height, first, end) => {
    expect(visibleRows(layout, top, height)).toEqual({ first, end });
  });
});
