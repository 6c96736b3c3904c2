/** Height of a row plus the gap below it, in CSS pixels; the rows' style matches it. */
export const ROW_PITCH = 68;

/** Rows drawn beyond each edge of the view, so that a fast scroll shows no blank. */
export const OVERSCAN = 8;

/**
 * Where rows sit in a list of equal rows, one of which (the open editor,
 * `open`, or -1) is `extra` pixels taller.
 */
export interface Layout {
  count: number;
  open: number;
  extra: number;
}

export function offsetOf(layout: Layout, index: number): number {
  return index * ROW_PITCH + (layout.open >= 0 && index > layout.open ? layout.extra : 0);
}

export function totalHeight(layout: Layout): number {
  return offsetOf(layout, layout.count);
}

/** The row under a point `y` pixels below the list's top, within 0…count−1. */
export function indexAt(layout: Layout, y: number): number {
  let index = Math.floor(y / ROW_PITCH);
  if (layout.open >= 0 && index > layout.open) {
    const afterOpen = offsetOf(layout, layout.open + 1);
    index = y < afterOpen ? layout.open : layout.open + 1 + Math.floor((y - afterOpen) / ROW_PITCH);
  }
  return Math.max(0, Math.min(layout.count - 1, index));
}

/** Rows to draw, [first, end), for a view `top` pixels down the list and `height` tall. */
export function visibleRows(layout: Layout, top: number, height: number): { first: number; end: number } {
  if (layout.count === 0) return { first: 0, end: 0 };
  const first = Math.max(0, indexAt(layout, top) - OVERSCAN);
  const end = Math.min(layout.count, indexAt(layout, top + height) + 1 + OVERSCAN);
  return { first, end };
}
