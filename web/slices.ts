import { platform } from './platform';

// A slice of long work: short enough that a keystroke or a frame barely waits for it.
const SLICE_MS = 8;

/** Runs `steps` a slice at a time, each slice in a task of its own; resolves with what they return. */
export async function inSlices<T>(steps: Generator<void, T>): Promise<T> {
  for (;;) {
    const deadline = performance.now() + SLICE_MS;
    for (let step = steps.next(); ; step = steps.next()) {
      if (step.done) return step.value;
      if (performance.now() >= deadline) break;
    }
    await platform.nextTask();
  }
}

/** Runs `steps` to their end in one go; what `inSlices` spreads over tasks. */
export function atOnce<T>(steps: Generator<void, T>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/**
 * `list` cut into parts of `size` to send ahead of a message, each a short
 * copy of its own, and the last one, of at most `size`, left for the message.
 */
export function leadingParts<T>(list: T[], size: number): [parts: T[][], rest: T[]] {
  const parts: T[][] = [];
  let start = 0;
  for (; list.length - start > size; start += size) parts.push(list.slice(start, start + size));
  return [parts, start === 0 ? list : list.slice(start)];
}
