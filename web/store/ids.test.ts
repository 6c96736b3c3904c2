import { afterEach, expect, it, vi } from 'vitest';
import { platform } from '../platform';
import { newId } from './ids';

afterEach(() => vi.restoreAllMocks());

it('is a version-4 UUID where the page can make one', () => {
  expect(newId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
});

it('falls back to the time and a random number in base 36', () => {
  vi.spyOn(platform, 'randomUUID').mockReturnValue(undefined);
  vi.spyOn(platform, 'now').mockReturnValue(new Date(1_700_000_000_000));
  vi.spyOn(platform, 'random').mockReturnValue(0.5);
  expect(newId()).toBe((1_700_000_000_000).toString(36) + 'i');
});
