import { todayIso } from '../domain';

export const KEEP_LATEST = 10;
export const KEEP_DAYS = 7;
export const MAX_TOTAL_BYTES = 50 * 1024 * 1024;

/** What rotation needs to know of a kept snapshot. */
export interface SnapshotSize {
  id: number;
  /** Milliseconds since the epoch. */
  takenAt: number;
  bytes: number;
}

/**
 * The snapshots to delete: all but the latest ten and the first of each of
 * the last seven days (local time) that have one, then the oldest of those
 * until the rest fits in 50 MB.
 */
export function snapshotsToDrop(snapshots: readonly SnapshotSize[]): number[] {
  const newestFirst = [...snapshots].sort((a, b) => b.takenAt - a.takenAt || b.id - a.id);
  const kept = new Set(newestFirst.slice(0, KEEP_LATEST));
  // The first of a day holds the data as that day began.
  const firstOfDay = new Map<string, SnapshotSize>();
  for (const snapshot of newestFirst) firstOfDay.set(todayIso(new Date(snapshot.takenAt)), snapshot);
  const days = [...firstOfDay.keys()].sort().reverse().slice(0, KEEP_DAYS);
  for (const day of days) kept.add(firstOfDay.get(day)!);

  let total = 0;
  for (const snapshot of kept) total += snapshot.bytes;
  for (const snapshot of [...newestFirst].reverse()) {
    if (total <= MAX_TOTAL_BYTES) break;
    if (kept.delete(snapshot)) total -= snapshot.bytes;
  }
  return newestFirst.filter((snapshot) => !kept.has(snapshot)).map((snapshot) => snapshot.id);
}
