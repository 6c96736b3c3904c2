import { todayIso } from '../domain';

export const KEEP_LATEST = 10;
export const KEEP_DAYS = 7;
export const MAX_TOTAL_BYTES = 50 * 1024 * 1024;

/** What rotation needs to know of a kept restore point. */
export interface RestorePointSize {
  id: number;
  /** Milliseconds since the epoch. */
  takenAt: number;
  bytes: number;
}

/**
 * The restore points to delete: all but the latest ten and the first of each of
 * the last seven days (local time) that have one, then the oldest of those
 * until the rest fits in 50 MB.
 */
export function restorePointsToDrop(points: readonly RestorePointSize[]): number[] {
  const newestFirst = [...points].sort((a, b) => b.takenAt - a.takenAt || b.id - a.id);
  const kept = new Set(newestFirst.slice(0, KEEP_LATEST));
  // The first of a day holds the data as that day began.
  const firstOfDay = new Map<string, RestorePointSize>();
  for (const point of newestFirst) firstOfDay.set(todayIso(new Date(point.takenAt)), point);
  const days = [...firstOfDay.keys()].sort().reverse().slice(0, KEEP_DAYS);
  for (const day of days) kept.add(firstOfDay.get(day)!);

  let total = 0;
  for (const point of kept) total += point.bytes;
  for (const point of [...newestFirst].reverse()) {
    if (total <= MAX_TOTAL_BYTES) break;
    if (kept.delete(point)) total -= point.bytes;
  }
  return newestFirst.filter((point) => !kept.has(point)).map((point) => point.id);
}
