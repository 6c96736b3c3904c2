import type { Transaction } from '../../domain';

/** Up to this many replaced records, what the ledger built is patched; beyond, built again. */
export const PATCH_LIMIT = 1024;

/**
 * The places where `next` holds another record than `previous`, when both
 * are as long and at most `limit` places differ; undefined otherwise. The
 * store replaces an edited record and keeps every other one, so what the
 * ledger built for the list before can be patched rather than built again.
 */
export function replacedPlaces(previous: readonly Transaction[], next: readonly Transaction[], limit: number): number[] | undefined {
  if (previous.length !== next.length) return undefined;
  const places: number[] = [];
  for (let i = 0; i < next.length; i++) {
    if (previous[i] !== next[i] && places.push(i) > limit) return undefined;
  }
  return places;
}

/**
 * The records that left `previous` and the ones that came in their place,
 * when `next` keeps every other record in one run before them and one after,
 * and at most `limit` left or came; undefined otherwise. An entry added, a
 * record deleted or a peer's entry merged changes one such stretch.
 */
export function changedStretch(
  previous: readonly Transaction[],
  next: readonly Transaction[],
  limit: number,
): { gone: readonly Transaction[]; came: readonly Transaction[] } | undefined {
  const shortest = Math.min(previous.length, next.length);
  let start = 0;
  while (start < shortest && previous[start] === next[start]) start++;
  let kept = 0; // records kept after the stretch
  while (kept < shortest - start && previous[previous.length - 1 - kept] === next[next.length - 1 - kept]) kept++;
  const [goneEnd, cameEnd] = [previous.length - kept, next.length - kept];
  if (goneEnd - start > limit || cameEnd - start > limit) return undefined;
  return { gone: previous.slice(start, goneEnd), came: next.slice(start, cameEnd) };
}
