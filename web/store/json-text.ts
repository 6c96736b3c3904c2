const INDENT = '  ';

type Container = Record<string, unknown>;

/** One array or object being written: its members so far and the next to visit. */
interface Frame {
  container: Container;
  isArray: boolean;
  keys: string[];
  next: number;
  members: string[];
  /** The member name it is written under in the container around it. */
  key: string;
}

/**
 * The text `JSON.stringify(value, null, 2)` gives, written with a stack of
 * its own instead of the engine's: a value nested deeper than the engine's
 * call stack allows is written all the same.
 */
export function jsonText(root: unknown): string | undefined {
  const frames: Frame[] = [];
  const open = new Set<object>();
  let value = jsonValue(root, '');
  let key = '';
  for (;;) {
    if (isContainer(value)) {
      if (open.has(value)) throw new TypeError('Converting circular structure to JSON');
      open.add(value);
      frames.push(frameOf(value, key));
    } else if (frames.length === 0) {
      return scalarText(value);
    } else {
      addMember(frames[frames.length - 1], key, scalarText(value));
    }
    // Closes every finished container, then moves to the next member to write.
    for (;;) {
      const top = frames[frames.length - 1];
      if (top.next < top.keys.length) {
        key = top.keys[top.next++];
        value = jsonValue(top.container[key], key);
        break;
      }
      frames.pop();
      open.delete(top.container);
      const text = closedText(top, frames.length);
      if (frames.length === 0) return text;
      addMember(frames[frames.length - 1], top.key, text);
    }
  }
}

function isContainer(value: unknown): value is Container {
  return value !== null && typeof value === 'object';
}

function frameOf(container: Container, key: string): Frame {
  const isArray = Array.isArray(container);
  const keys = isArray
    ? Array.from({ length: (container as unknown as unknown[]).length }, (_, i) => String(i))
    : Object.keys(container);
  return { container, isArray, keys, next: 0, members: [], key };
}

// As the engine does before writing: a member's toJSON, then boxed primitives unboxed.
function jsonValue(value: unknown, key: string): unknown {
  if (
    (isContainer(value) || typeof value === 'bigint') &&
    typeof (value as { toJSON?: unknown }).toJSON === 'function'
  ) {
    value = (value as { toJSON: (key: string) => unknown }).toJSON(key);
  }
  if (value instanceof Number) return Number(value);
  if (value instanceof String) return String(value);
  if (value instanceof Boolean) return value.valueOf();
  return value;
}

/** A value that is no array or object as JSON; undefined where JSON has none. */
function scalarText(value: unknown): string | undefined {
  if (typeof value === 'bigint') throw new TypeError('Do not know how to serialize a BigInt');
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : 'null';
  if (value === null || typeof value === 'boolean' || typeof value === 'string') return JSON.stringify(value);
  return undefined;
}

function addMember(frame: Frame, key: string, text: string | undefined): void {
  if (frame.isArray) frame.members.push(text ?? 'null');
  else if (text !== undefined) frame.members.push(`${JSON.stringify(key)}: ${text}`);
}

function closedText(frame: Frame, depth: number): string {
  const [open, close] = frame.isArray ? ['[', ']'] : ['{', '}'];
  if (frame.members.length === 0) return open + close;
  const inner = `\n${INDENT.repeat(depth + 1)}`;
  return `${open}${inner}${frame.members.join(`,${inner}`)}\n${INDENT.repeat(depth)}${close}`;
}
