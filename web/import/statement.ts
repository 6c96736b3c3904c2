import { stripAccents } from '../domain';
import { balanceText, netAmountText } from './amount';
import { readDate, revolutAmountCell } from './cell-reading';
import { LineCursor, LineFields, chooseDelimiter, splitCsvLine } from './csv';
import { repairDoubleEncoding } from './encoding';
import { StatementError, type StatementRow } from './format';

export type { StatementRow } from './format';
import { decodeEntities, memoize } from './text';

/** Header texts accepted for each column, after header normalisation. */
export const HEADER_ALIASES = Object.freeze({
  dateFin: ['date de fin', 'completed date'],
  description: ['description'],
  montant: ['montant', 'amount'],
  frais: ['frais', 'fee'],
  devise: ['devise', 'currency'],
  etat: ['etat', 'state'],
  type: ['type'],
  solde: ['solde', 'balance'],
} as const);

export type ColumnRole = keyof typeof HEADER_ALIASES;

/** Column index of each role, -1 when the statement has no such column. */
export type ColumnIndexes = Record<ColumnRole, number>;

/** States of a finished transaction, after state normalisation. */
export const COMPLETED_STATES: ReadonlySet<string> = new Set(['termine', 'completed']);

export interface ParsedStatement {
  rows: StatementRow[];
  /** Counted rows left out for their state or currency. */
  ignored: number;
  /** Data rows with at least as many fields as the header. */
  total: number;
}

// A header saved twice over by a spreadsheet ("Ã‰tat") is read as it was first written.
export const normalizeHeader = (text: string) => stripAccents(repairDoubleEncoding(text)).toLowerCase().trim();

export function locateColumns(headerFields: readonly string[]): ColumnIndexes {
  const names = headerFields.map(normalizeHeader);
  const roles = Object.keys(HEADER_ALIASES) as ColumnRole[];
  const indexes = {} as ColumnIndexes;
  for (const role of roles) {
    const aliases: readonly string[] = HEADER_ALIASES[role];
    indexes[role] = names.findIndex((name) => aliases.includes(name));
  }
  return indexes;
}

export const normalizeState = (state: string) => stripAccents(state).toLowerCase().trim();
// A statement holds a handful of distinct states and currencies.
export const isCompleted = (state: string) => COMPLETED_STATES.has(normalizeState(state));
const isEuro = (currency: string) => {
  const devise = currency.toUpperCase().trim();
  return devise === '' || devise === 'EUR';
};

class RowReader {
  readonly #fields: LineFields;
  readonly #columns: ColumnIndexes;
  readonly #isCompleted: (state: string) => boolean;
  readonly #isEuro = memoize(isEuro);
  // Rows repeat their state, currency, date and type: a cell the same as the
  // row before's is compared in place, not copied out.
  #last: { etat: string; devise: string; accepted: boolean } | null = null;
  // The date's first 11 characters hold it and the character after it.
  #lastDate: { key: string; whole: boolean; date: string | null } | null = null;
  #lastType: { cell: string; type: string } | null = null;
  #lastFee: { cell: string; text: string } | null = null;
  // Rows repeat their dates and types: one shared text each keeps a large
  // statement's rows smaller for the garbage collector to copy.
  readonly #readDate = memoize((key: string) => readDate(key, 'jour'));
  readonly #sharedType = memoize((text: string) => text);

  constructor(fields: LineFields, columns: ColumnIndexes, completed: (state: string) => boolean) {
    this.#fields = fields;
    this.#columns = columns;
    this.#isCompleted = memoize(completed);
  }

  isAccepted(): boolean {
    const last = this.#last;
    if (last && this.#cellIs('etat', last.etat) && this.#cellIs('devise', last.devise)) return last.accepted;
    const [etat, devise] = [this.#cell('etat'), this.#cell('devise')];
    const accepted = this.#isCompleted(etat) && this.#isEuro(devise);
    this.#last = { etat, devise, accepted };
    return accepted;
  }

  /** The row, or null when its date is no day of the calendar. */
  read(): StatementRow | null {
    const date = this.#date();
    if (date === null) return null;
    const amount = netAmountText(revolutAmountCell(this.#cell('montant')), this.#fee());
    const read = this.#cell('description').trim();
    const balance = this.#columns.solde < 0 ? '' : balanceText(revolutAmountCell(this.#cell('solde')));
    // The key by which a later import recognises the row. Every committed
    // row's key is stored, so its form must never change. Joined rather than
    // concatenated: a concatenation is a tree of its parts, kept in memory
    // until it is read, which doubled what a large statement's rows held.
    // The hash keeps the text as read, entities and all: rows imported earlier are keyed so.
    const hash = [date, amount, read.toLowerCase(), balance].join('|');
    return { date, description: decodeEntities(read), montant: Number(amount), type: this.#type(), hash };
  }

  /** The completed date: YYYY-MM-DD as Revolut writes it, day first as a spreadsheet saves it again. */
  #date(): string | null {
    const last = this.#lastDate;
    if (last && (last.whole ? this.#cellIs('dateFin', last.key) : this.#cellStartsWith('dateFin', last.key))) return last.date;
    const cell = this.#cell('dateFin');
    const text = cell.trimStart();
    const key = text.slice(0, 11);
    const date = this.#readDate(key);
    this.#lastDate = text === cell ? { key, whole: key.length === cell.length, date } : null;
    return date;
  }

  dateCell(): string {
    return this.#cell('dateFin');
  }

  #fee(): string {
    const last = this.#lastFee;
    if (last !== null && this.#cellIs('frais', last.cell)) return last.text;
    const cell = this.#cell('frais');
    return (this.#lastFee = { cell, text: revolutAmountCell(cell) }).text;
  }

  #type(): string {
    const last = this.#lastType;
    if (last && this.#cellIs('type', last.cell)) return last.type;
    const cell = this.#cell('type');
    return (this.#lastType = { cell, type: this.#sharedType(cell.trim()) }).type;
  }

  #cell(role: ColumnRole): string {
    const index = this.#columns[role];
    return index < 0 ? '' : this.#fields.cell(index);
  }

  #cellIs(role: ColumnRole, text: string): boolean {
    const index = this.#columns[role];
    return index < 0 ? text === '' : this.#fields.cellIs(index, text);
  }

  #cellStartsWith(role: ColumnRole, text: string): boolean {
    const index = this.#columns[role];
    return index < 0 ? text === '' : this.#fields.cellStartsWith(index, text);
  }
}

/**
 * The accepted rows of a Revolut CSV statement. Bad input gives fewer rows;
 * an accepted row whose date is no day of the calendar throws `StatementError`.
 */
export function parseStatement(text: string): ParsedStatement {
  const rows: StatementRow[] = [];
  const { ignored, total } = readStatement(text, (row) => rows.push(row));
  return { rows, ignored, total };
}

/**
 * Hands each accepted row to `accept` in file order, and counts as
 * `parseStatement` does. A large import keeps its own rows only: holding the
 * statement's rows as well made the garbage collector copy both.
 */
export function readStatement(text: string, accept: (row: StatementRow) => void): Omit<ParsedStatement, 'rows'> {
  return readRevolutRows(text, locateColumns, isCompleted, accept);
}

const lineNumber = (text: string, position: number) => text.slice(0, position).split('\n').length;

/** Reads as `readStatement` does, with the columns and the completed states given. */
export function readRevolutRows(
  text: string,
  columnsOf: (header: readonly string[]) => ColumnIndexes,
  completed: (state: string) => boolean,
  accept: (row: StatementRow) => void,
  from = 0,
): Omit<ParsedStatement, 'rows'> {
  const counts = { ignored: 0, total: 0 };
  const lines = new LineCursor(text, from);
  if (!lines.advance()) return counts;
  const headerLine = lines.line();
  const delimiter = chooseDelimiter(headerLine);
  const header = splitCsvLine(headerLine, delimiter);
  const fields = new LineFields(text, delimiter);
  const reader = new RowReader(fields, columnsOf(header), completed);
  while (lines.advance()) {
    fields.read(lines.start, lines.end);
    if (fields.count < header.length) continue;
    counts.total++;
    if (!reader.isAccepted()) {
      counts.ignored++;
      continue;
    }
    const row = reader.read();
    if (!row) throw new StatementError(`Relevé Revolut illisible : date illisible « ${reader.dateCell().trim()} » ligne ${lineNumber(text, lines.start)}.`);
    accept(row);
  }
  return counts;
}
