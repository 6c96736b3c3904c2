import { formatTwoDecimals, parseAmount } from './amount';
import { chooseDelimiter, nonBlankLines, splitCsvLine } from './csv';
import { stripAccents } from './text';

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

export interface StatementRow {
  /** First ten characters of the completed date, not validated. */
  date: string;
  description: string;
  /** Amount minus fee, to two decimals. */
  montant: number;
  type: string;
  hash: string;
}

export interface ParsedStatement {
  rows: StatementRow[];
  /** Counted rows left out for their state or currency. */
  ignored: number;
  /** Data rows with at least as many fields as the header. */
  total: number;
}

const normalizeHeader = (text: string) => stripAccents(text).toLowerCase().trim();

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

function isAccepted(state: string, currency: string): boolean {
  const devise = currency.toUpperCase().trim();
  return COMPLETED_STATES.has(stripAccents(state).toLowerCase().trim()) && (devise === '' || devise === 'EUR');
}

const cellAt = (fields: readonly string[], index: number) => (index < 0 ? '' : fields[index]);

function readRow(fields: readonly string[], columns: ColumnIndexes): StatementRow {
  const cell = (role: ColumnRole) => cellAt(fields, columns[role]);
  const amount = formatTwoDecimals(parseAmount(cell('montant')) - parseAmount(cell('frais')));
  const date = cell('dateFin').slice(0, 10);
  const description = cell('description').trim();
  const balance = columns.solde < 0 ? '' : formatTwoDecimals(parseAmount(cell('solde')));
  // The key by which a later import recognises the row. Every committed
  // row's key is stored, so its form must never change.
  const hash = `${date}|${amount}|${description.toLowerCase()}|${balance}`;
  return { date, description, montant: Number(amount), type: cell('type').trim(), hash };
}

/** The accepted rows of a Revolut CSV statement. Never throws: bad input gives fewer rows. */
export function parseStatement(text: string): ParsedStatement {
  const lines = nonBlankLines(text);
  const result: ParsedStatement = { rows: [], ignored: 0, total: 0 };
  if (lines.length < 2) return result;
  const delimiter = chooseDelimiter(lines[0]);
  const header = splitCsvLine(lines[0], delimiter);
  const columns = locateColumns(header);
  for (let i = 1; i < lines.length; i++) {
    const fields = splitCsvLine(lines[i], delimiter);
    if (fields.length < header.length) continue;
    result.total++;
    if (isAccepted(cellAt(fields, columns.etat), cellAt(fields, columns.devise))) result.rows.push(readRow(fields, columns));
    else result.ignored++;
  }
  return result;
}
