import type { Transaction } from '../domain';

/** Up to this many replaced records, what the history built is patched; beyond, built again. */
export const PATCH_LIMIT = 1024;

/**
 * The places where `next` holds another record than `previous`, when both
 * are as long and at most `limit` places differ; undefined otherwise. The
 * store replaces an edited record and keeps every other one, so what the
 * history built for the list before can be patched rather than built again.
 */
export function replacedPlaces(previous: readonly Transaction[], next: readonly Transaction[], limit: number): number[] | undefined {
  if (previous.length !== next.length) return undefined;
  const places: number[] = [];
  for (let i = 0; i < next.length; i++) {
    if (previous[i] !== next[i] && places.push(i) > limit) return undefined;
  }
  return places;
}
