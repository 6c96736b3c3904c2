import { formatTwoDecimals } from './amount';
import { dateParts, isYearFirst, judgeDateOrder, judgeDecimalMark, readAmount, readDate, type DecimalMark } from './cell-reading';
import { LineCursor, LineFields, PREAMBLE_LINES, firstLines, splitCsvLine } from './csv';
import { NO_ANSWERS, QuestionAsked, StatementError, type CsvMapping, type TableRow, type DateForm, type ImportAnswers, type StatementFormat } from './format';
import type { StatementRow } from './statement';
import { decodeEntities } from './text';

/** The name the preview gives a CSV read through the user's mapping. */
export const MAPPED_CSV = 'CSV — correspondance enregistrée';

const SAMPLE_ROWS = 5;
const DELIMITERS = [';', ',', '\t', '|'];

/** The delimiter that cuts the header into the most fields. */
function delimiterOf(header: string): string {
  let best = ',';
  let most = 1;
  for (const delimiter of DELIMITERS) {
    const count = splitCsvLine(header, delimiter).length;
    if (count > most) [best, most] = [delimiter, count];
  }
  return best;
}

/** One row read through a mapping, or why it cannot be. */
export type MappedCells =
  | { date: string; description: string; amount: string; balance: string; euro: boolean }
  | { problem: string };

function mappedDate(cell: string, form: DateForm): string {
  const text = cell.trim();
  const parts = dateParts(text);
  if (!parts || isYearFirst(parts) !== (form === 'aaaa-mm-jj')) return '';
  return readDate(text, form === 'mm/jj/aaaa' ? 'mois' : 'jour') ?? '';
}

/** An amount cell as two-decimal text, or '' when it holds no amount of the mapping's form. */
const numberText = (cell: string, decimal: DecimalMark) => readAmount(cell, decimal) ?? '';

const cellAt = (cells: readonly string[], index: number) => (index < 0 ? '' : (cells[index] ?? ''));

/** The cells of one row read as the mapping says. */
export function readMappedCells(cells: readonly string[], mapping: CsvMapping): MappedCells {
  const dateCell = cellAt(cells, mapping.date);
  const date = mappedDate(dateCell, mapping.formatDate);
  if (date === '') return { problem: `date illisible « ${dateCell.trim()} »` };
  let value: number;
  if (mapping.montant >= 0) {
    const text = numberText(cellAt(cells, mapping.montant), mapping.separateurDecimal);
    if (text === '') return { problem: `montant illisible « ${cellAt(cells, mapping.montant).trim()} »` };
    value = Number(text);
  } else {
    const [debitCell, creditCell] = [cellAt(cells, mapping.debit), cellAt(cells, mapping.credit)];
    const [debit, credit] = [numberText(debitCell, mapping.separateurDecimal), numberText(creditCell, mapping.separateurDecimal)];
    if ((debit === '' && debitCell.trim() !== '') || (credit === '' && creditCell.trim() !== '') || debit + credit === '') {
      return { problem: `débit ou crédit illisible « ${debitCell.trim()} » « ${creditCell.trim()} »` };
    }
    // Banks write debits with or without their minus sign.
    value = Number(credit || 0) - Math.abs(Number(debit || 0));
  }
  if (!Number.isFinite(value)) return { problem: 'montant trop grand' };
  const balanceText = numberText(cellAt(cells, mapping.solde), mapping.separateurDecimal);
  const currency = cellAt(cells, mapping.devise).trim().toUpperCase();
  return {
    date,
    description: decodeEntities(cellAt(cells, mapping.description).trim()),
    amount: formatTwoDecimals(value),
    balance: balanceText,
    euro: currency === '' || currency === 'EUR',
  };
}

interface Head {
  header: string;
  cells: string[];
  delimiter: string;
  /** Where the header line starts. */
  start: number;
}

// Rows that follow a header have its width, or one more (a trailing delimiter, an unquoted one in a label).
const FOLLOWING_ROWS = 5;

/**
 * The header of a table under lines of the bank's own (account, period,
 * balance): the first line wider than all above it and followed by rows of
 * its width. A line the user mapped before is the header wherever it stands.
 * Without either, the first line.
 */
function headOf(text: string, answers: ImportAnswers): Head | null {
  const lines = firstLines(text, PREAMBLE_LINES + 1 + FOLLOWING_ROWS);
  if (lines.length === 0) return null;
  const head = (i: number): Head => {
    const header = lines[i].line.trim();
    const delimiter = delimiterOf(header);
    return { header, cells: splitCsvLine(header, delimiter), delimiter, start: lines[i].start };
  };
  const candidates = lines.slice(0, PREAMBLE_LINES + 1);
  const mapped = candidates.findIndex(({ line }) => answers.correspondancesCsv.has(line.trim()));
  if (mapped >= 0) return head(mapped);
  let widest = 1;
  for (let i = 0; i < candidates.length; i++) {
    const { cells, delimiter } = head(i);
    const width = cells.length;
    if (width <= widest) continue;
    widest = width;
    const following = lines.slice(i + 1, i + 1 + FOLLOWING_ROWS).map(({ line }) => splitCsvLine(line, delimiter).length);
    if (following.length > 0 && following.every((w) => w === width || w === width + 1)) return head(i);
  }
  return head(0);
}

/** Every row under the header, with its line number in the file. */
function rowsOf(text: string, head: Head): TableRow[] {
  const lines = new LineCursor(text, head.start);
  lines.advance();
  const rows: TableRow[] = [];
  let line = lineNumber(text, head.start);
  let counted = head.start;
  while (lines.advance()) {
    for (let at = text.indexOf('\n', counted); at >= 0 && at < lines.start; at = text.indexOf('\n', at + 1)) line++;
    counted = lines.start;
    rows.push({ cells: splitCsvLine(lines.line(), head.delimiter), line });
  }
  return rows;
}

const lineNumber = (text: string, position: number) => text.slice(0, position).split('\n').length;

function widthOf(mapping: CsvMapping): number {
  return Math.max(mapping.date, mapping.description, mapping.montant, mapping.debit, mapping.credit, mapping.solde, mapping.devise) + 1;
}

/** Any other bank's CSV, read through the columns the user mapped for its header. */
export const mappedCsvFormat: StatementFormat = {
  recognizes(text) {
    const head = headOf(text, NO_ANSWERS);
    return head !== null && head.cells.length >= 2;
  },

  read(text: string, answers: ImportAnswers, accept: (row: StatementRow) => void) {
    const head = headOf(text, answers)!;
    const mapping = answers.correspondancesCsv.get(head.header);
    if (!mapping) {
      const rows = rowsOf(text, head);
      if (rows.length === 0) return { format: MAPPED_CSV, ignored: 0, total: 0 };
      const sample = rows.slice(0, SAMPLE_ROWS).map((row) => row.cells);
      throw new QuestionAsked({ kind: 'correspondance', header: head.header, columns: head.cells, sample, rows, delimiter: head.delimiter });
    }
    const counts = { format: MAPPED_CSV, ignored: 0, total: 0 };
    const lines = new LineCursor(text, head.start);
    lines.advance();
    const fields = new LineFields(text, head.delimiter);
    const width = widthOf(mapping);
    const cells: string[] = [];
    while (lines.advance()) {
      fields.read(lines.start, lines.end);
      if (fields.count < width) continue;
      for (let i = 0; i < width; i++) cells[i] = fields.cell(i);
      const row = readMappedCells(cells, mapping);
      if ('problem' in row) throw new StatementError(`Fichier CSV illisible : ${row.problem} ligne ${lineNumber(text, lines.start)}.`);
      counts.total++;
      if (!row.euro) {
        counts.ignored++;
        continue;
      }
      const hash = ['csv', row.date, row.amount, row.description.toLowerCase(), row.balance].join('|');
      accept({ date: row.date, description: row.description, montant: Number(row.amount), type: '', hash });
    }
    return counts;
  },
};

const GUESSES: readonly [keyof CsvMapping, RegExp][] = [
  ['date', /date/i],
  ['description', /libell|descr|label|intitul|payee|b[ée]n[ée]f|op[ée]ration/i],
  ['montant', /montant|amount|betrag|importe/i],
  ['debit', /d[ée]bit/i],
  ['credit', /cr[ée]dit/i],
  ['solde', /solde|balance/i],
  ['devise', /devise|currency|monnaie/i],
];

/** What a file's dates say of their form; `ambiguous` when every day is at most 12 and the user must say. */
export function judgeDateForm(dates: readonly string[]): { form: DateForm; ambiguous: boolean } {
  const parts = dates.map((date) => dateParts(date.trim()));
  if (parts.some((p) => p && isYearFirst(p))) return { form: 'aaaa-mm-jj', ambiguous: false };
  const judged = judgeDateOrder(parts);
  if (judged && 'order' in judged) return { form: judged.order === 'mois' ? 'mm/jj/aaaa' : 'jj/mm/aaaa', ambiguous: false };
  // Dates read both ways leave the rows of one way shown as unreadable.
  return { form: 'jj/mm/aaaa', ambiguous: judged === null && parts.some((p) => p !== null) };
}

/** A first mapping for the user to correct, from the header's names and every row: dates and decimal mark judged from all. */
export function guessMapping(columns: readonly string[], rows: readonly string[][]): CsvMapping {
  const mapping: CsvMapping = {
    date: -1, description: -1, montant: -1, debit: -1, credit: -1, solde: -1, devise: -1,
    formatDate: 'jj/mm/aaaa', separateurDecimal: ',',
  };
  const taken = new Set<number>();
  for (const [role, pattern] of GUESSES) {
    const index = columns.findIndex((name, i) => !taken.has(i) && pattern.test(name));
    if (index >= 0) taken.add((mapping[role] as number) = index);
  }
  if (mapping.date < 0) mapping.date = 0;
  if (mapping.description < 0) mapping.description = Math.min(1, columns.length - 1);
  if (mapping.montant < 0 && (mapping.debit < 0 || mapping.credit < 0)) mapping.montant = columns.length - 1;
  if (mapping.montant >= 0) [mapping.debit, mapping.credit] = [-1, -1];
  mapping.formatDate = judgeDateForm(rows.map((cells) => cellAt(cells, mapping.date))).form;
  const amountColumns = [mapping.montant, mapping.debit, mapping.credit, mapping.solde].filter((i) => i >= 0);
  mapping.separateurDecimal = judgeDecimalMark(rows.flatMap((cells) => amountColumns.map((i) => cellAt(cells, i))), ',');
  return mapping;
}

/** The rows a mapping cannot read, each with its line and why. */
export function unreadableRows(rows: readonly TableRow[], mapping: CsvMapping): { line: number; problem: string }[] {
  return rows.flatMap(({ cells, line }) => {
    const read = readMappedCells(cells, mapping);
    return 'problem' in read ? [{ line, problem: read.problem }] : [];
  });
}
