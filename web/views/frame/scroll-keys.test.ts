import { describe, expect, it } from 'vitest';
import { scrollDelta } from './scroll-keys';

const keys = (key: string, more: Partial<KeyboardEvent> = {}) => ({ key, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, ...more });

describe('scrollDelta', () => {
  it.each([
    ['ArrowDown', {}, 40],
    ['ArrowUp', {}, -40],
    ['PageDown', {}, 560],
    ['PageUp', {}, -560],
    [' ', {}, 560],
    [' ', { shiftKey: true }, -560],
    ['End', {}, 5000],
    ['Home', {}, -5000],
    ['PageDown', { ctrlKey: true }, undefined],
    ['a', {}, undefined],
  ])('%j %j scrolls a 600 px box by %j', (key, more, delta) => {
    expect(scrollDelta(keys(key, more), 600, 5000)).toBe(delta);
  });

  it('keeps a line of the last page in sight in a short box', () => {
    expect(scrollDelta(keys('PageDown'), 200, 5000)).toBe(175);
  });
});
