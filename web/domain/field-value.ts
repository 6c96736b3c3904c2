// Restored records may hold any JSON value in any field. These read one as the
// platform's String and Number do, except that an object whose own "toString"
// member is not a function, which those throw on, reads as a plain object.

/** The value as text; nothing (null, undefined) is the empty text. */
export function textOf(value: unknown): string {
  if (value == null) return '';
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/** The value as a number; NaN when it cannot be read as one. */
export function numberOf(value: unknown): number {
  try {
    return Number(value);
  } catch {
    return NaN;
  }
}

/** A JSON object: neither a list nor null. */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}
