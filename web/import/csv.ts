import { isSpaceAt } from './text';

/**
 * The fields of one line. Quotes may open anywhere; inside them the delimiter
 * is plain text and "" stands for one quote. An unclosed quote runs to the end
 * of the line. Nothing is trimmed.
 */
export function splitCsvLine(line: string, delimiter: string): string[] {
  // Most lines hold no quote at all.
  if (!line.includes('"')) return line.split(delimiter);
  const fields: string[] = [];
  let field = '';
  let quoted = false;
  let start = 0; // where the stretch not yet copied into `field` begins
  for (let i = 0; i < line.length; i++) {
    const char = line[i];
    if (quoted) {
      if (char !== '"') continue;
      field += line.slice(start, i);
      if (line[i + 1] === '"') {
        field += '"';
        i++;
      } else {
        quoted = false;
      }
      start = i + 1;
    } else if (char === '"') {
      field += line.slice(start, i);
      quoted = true;
      start = i + 1;
    } else if (char === delimiter) {
      fields.push(field + line.slice(start, i));
      field = '';
      start = i + 1;
    }
  }
  fields.push(field + line.slice(start));
  return fields;
}

/** ";" when the header has semicolons and no comma; "," otherwise. */
export function chooseDelimiter(header: string): string {
  return header.includes(';') && !header.includes(',') ? ';' : ',';
}

function isBlank(text: string, start: number, end: number): boolean {
  for (let i = start; i < end; i++) if (!isSpaceAt(text, i)) return false;
  return true;
}

/** Where `search` next stands in `text` from `from` on; the text's length when nowhere. */
function nextIndex(text: string, search: string, from: number): number {
  const index = text.indexOf(search, from);
  return index < 0 ? text.length : index;
}

/**
 * Walks the non-blank lines of a text, ended by LF (a CR just before it left
 * out), as [start, end) positions: splitting a large statement into line
 * strings first cost much of the reading time in allocation.
 */
export class LineCursor {
  readonly text: string;
  start = 0;
  end = 0;
  #next: number;

  /** `from` must be where a line starts. */
  constructor(text: string, from = 0) {
    this.text = text;
    this.#next = from;
  }

  /** Moves to the next non-blank line; false when there is none. */
  advance(): boolean {
    const text = this.text;
    while (this.#next <= text.length) {
      const start = this.#next;
      const newline = nextIndex(text, '\n', start);
      this.#next = newline + 1;
      const crlf = newline < text.length && newline > start && text.charCodeAt(newline - 1) === 13;
      const end = crlf ? newline - 1 : newline;
      if (isBlank(text, start, end)) continue;
      this.start = start;
      this.end = end;
      return true;
    }
    return false;
  }

  line(): string {
    return this.text.slice(this.start, this.end);
  }
}

/**
 * The fields of the lines of one text, read in text order: lines without a
 * quote are cut where the delimiters stand, and only the cells asked for are
 * copied out. The next quote and delimiter are looked up once for many
 * lines, so a text without them is not searched again on every line.
 */
export class LineFields {
  readonly #text: string;
  readonly #delimiter: string;
  readonly #starts: number[] = [];
  readonly #ends: number[] = [];
  #split: string[] | null = null; // the fields of a line with quotes
  #nextQuote = -1;
  #nextDelimiter = -1;
  count = 0;

  constructor(text: string, delimiter: string) {
    this.#text = text;
    this.#delimiter = delimiter;
  }

  /** Reads the line from `start` to `end`, which must follow the line read before. */
  read(start: number, end: number): void {
    if (this.#nextQuote < start) this.#nextQuote = nextIndex(this.#text, '"', start);
    if (this.#nextQuote < end) {
      this.#split = splitCsvLine(this.#text.slice(start, end), this.#delimiter);
      this.count = this.#split.length;
      return;
    }
    this.#split = null;
    let count = 0;
    for (let from = start; ; count++) {
      if (this.#nextDelimiter < from) this.#nextDelimiter = nextIndex(this.#text, this.#delimiter, from);
      this.#starts[count] = from;
      if (this.#nextDelimiter >= end) {
        this.#ends[count] = end;
        break;
      }
      this.#ends[count] = this.#nextDelimiter;
      from = this.#nextDelimiter + 1;
    }
    this.count = count + 1;
  }

  /** The field at `index` of the line read, which must be below `count`. */
  cell(index: number): string {
    return this.#split ? this.#split[index] : this.#text.slice(this.#starts[index], this.#ends[index]);
  }

  /** Whether the field at `index` of the line read is `text`, compared in place. */
  cellIs(index: number, text: string): boolean {
    if (this.#split) return this.#split[index] === text;
    const start = this.#starts[index];
    return this.#ends[index] - start === text.length && this.#text.startsWith(text, start);
  }

  /** Whether the field at `index` of the line read starts with `text`, compared in place. */
  cellStartsWith(index: number, text: string): boolean {
    if (this.#split) return this.#split[index].startsWith(text);
    const start = this.#starts[index];
    return this.#ends[index] - start >= text.length && this.#text.startsWith(text, start);
  }
}

/** Lines a bank may write above its header: account, owner, period, balance. */
export const PREAMBLE_LINES = 20;

/** The first `count` non-blank lines of a text, each with where it starts. */
export function firstLines(text: string, count: number): { line: string; start: number }[] {
  const lines = new LineCursor(text);
  const found: { line: string; start: number }[] = [];
  while (found.length < count && lines.advance()) found.push({ line: lines.line(), start: lines.start });
  return found;
}

/** The header at `from` and up to `count` data rows after it that have all its fields. */
export function readHead(text: string, count = 20, from = 0): { header: string[]; delimiter: string; rows: string[][] } | null {
  const lines = new LineCursor(text, from);
  if (!lines.advance()) return null;
  const delimiter = chooseDelimiter(lines.line());
  const header = splitCsvLine(lines.line(), delimiter);
  const rows: string[][] = [];
  while (rows.length < count && lines.advance()) {
    const cells = splitCsvLine(lines.line(), delimiter);
    if (cells.length >= header.length) rows.push(cells);
  }
  return { header, delimiter, rows };
}
