import { formatTwoDecimals, parseAmount, roundToCents } from './amount';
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

/**
 * The key by which a later import recognises the row. It is stored with every
 * committed row, so its form must never change.
 */
export function rowHash(date: string, montant: number, description: string, balance: string): string {
  return [date, formatTwoDecimals(montant), description.toLowerCase(), balance].join('|');
}

function isAccepted(state: string, currency: string): boolean {
  const devise = currency.toUpperCase().trim();
  return COMPLETED_STATES.has(stripAccents(state).toLowerCase().trim()) && (devise === '' || devise === 'EUR');
}

function readRow(cell: (role: ColumnRole) => string, hasBalance: boolean): StatementRow {
  const montant = roundToCents(parseAmount(cell('montant')) - parseAmount(cell('frais')));
  const date = cell('dateFin').slice(0, 10);
  const description = cell('description').trim();
  const balance = hasBalance ? formatTwoDecimals(parseAmount(cell('solde'))) : '';
  return { date, description, montant, type: cell('type').trim(), hash: rowHash(date, montant, description, balance) };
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
    const cell = (role: ColumnRole) => (columns[role] < 0 ? '' : fields[columns[role]]);
    if (isAccepted(cell('etat'), cell('devise'))) result.rows.push(readRow(cell, columns.solde >= 0));
    else result.ignored++;
  }
  return result;
}
