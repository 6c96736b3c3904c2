import { amountText, formatTwoDecimals } from './amount';
import { LineCursor } from './csv';
import { QuestionAsked, StatementError, type DateOrder, type ImportAnswers, type StatementFormat } from './format';
import type { StatementRow } from './statement';

// Quicken Interchange Format: a "!Type:" line opens a section, each record is
// lines starting with a field letter, "^" ends it. Only bank, cash and credit
// card sections hold account transactions.
const QIF_START = /^\s*!(type|account|option|clear)/i;
const TRANSACTION_SECTIONS = new Set(['bank', 'ccard', 'cash']);
const DATE_PARTS = /^(\d{1,4})[/.-](\d{1,2})[/.-](\d{2,4})$/;

interface QifRecord {
  line: number;
  section: string;
  date: string;
  amount: string;
  payee: string;
  memo: string;
}

function fail(problem: string, line: number): never {
  throw new StatementError(`Fichier QIF illisible : ${problem} ligne ${line}`);
}

/** The transaction records of every bank, cash and card section, each closed by "^". */
function records(text: string): QifRecord[] {
  const found: QifRecord[] = [];
  const lines = new LineCursor(text);
  let section = '';
  let record: QifRecord | null = null;
  let line = 0;
  let position = 0;
  while (lines.advance()) {
    // Line numbers only count newlines passed, so that they match an editor's.
    for (let i = text.indexOf('\n', position); i >= 0 && i < lines.start; i = text.indexOf('\n', i + 1)) line++;
    position = lines.start;
    const content = lines.line().trim();
    const code = content[0];
    const value = content.slice(1).trim();
    if (code === '!') {
      if (record) fail('opération sans ^ final', record.line);
      const type = /^type:\s*(.*)$/i.exec(value);
      section = type ? type[1].trim().toLowerCase() : '';
      continue;
    }
    if (code === '^') {
      if (record && TRANSACTION_SECTIONS.has(section)) found.push(record);
      record = null;
      continue;
    }
    record ??= { line: line + 1, section, date: '', amount: '', payee: '', memo: '' };
    if (code === 'D') record.date = value;
    else if (code === 'T' || (code === 'U' && record.amount === '')) record.amount = value;
    else if (code === 'P') record.payee = value;
    else if (code === 'M') record.memo = value;
  }
  if (record) fail('opération sans ^ final', record.line);
  return found;
}

/** Day, month and year of a QIF date as written, in file order: "3/15'24" gives ["3", "15", "24"]. */
function dateParts(written: string): [string, string, string] | null {
  const match = DATE_PARTS.exec(written.replace(/\s+/g, '').replace("'", '/'));
  return match ? [match[1], match[2], match[3]] : null;
}

function fullYear(year: string): number {
  const value = Number(year);
  return year.length > 2 ? value : value + (value < 70 ? 2000 : 1900);
}

function isoDate(record: QifRecord, order: DateOrder): string {
  const parts = dateParts(record.date);
  if (!parts) fail(`date illisible « ${record.date} »`, record.line);
  const [first, second, third] = parts;
  const [year, month, day] =
    first.length === 4 ? [Number(first), Number(second), Number(third)] : order === 'jour'
      ? [fullYear(third), Number(second), Number(first)]
      : [fullYear(third), Number(first), Number(second)];
  const check = new Date(Date.UTC(year, month - 1, day));
  if (year < 1000 || check.getUTCMonth() !== month - 1 || check.getUTCDate() !== day) fail(`date illisible « ${record.date} »`, record.line);
  return `${year}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

/** The shape of a file's dates, digits hidden: files of one bank share it. */
const layoutOf = (record: QifRecord) => `${record.section} ${record.date.replace(/\d/g, 'n')}`;

/** Day first or month first, from the dates themselves, the user's answer, or a question. */
function dateOrder(found: readonly QifRecord[], answers: ImportAnswers): DateOrder {
  let dayFirst: QifRecord | undefined;
  let monthFirst: QifRecord | undefined;
  const firstOfEachDate = new Map<string, QifRecord>();
  for (const record of found) if (!firstOfEachDate.has(record.date)) firstOfEachDate.set(record.date, record);
  for (const record of firstOfEachDate.values()) {
    const parts = dateParts(record.date);
    if (!parts || parts[0].length === 4) continue;
    if (Number(parts[0]) > 12) dayFirst ??= record;
    if (Number(parts[1]) > 12) monthFirst ??= record;
  }
  if (dayFirst && monthFirst) fail(`dates contradictoires « ${dayFirst.date} » et « ${monthFirst.date} »`, monthFirst.line);
  if (dayFirst) return 'jour';
  if (monthFirst) return 'mois';
  const ambiguous = found.find((record) => dateParts(record.date)?.[0].length !== 4);
  if (!ambiguous) return 'jour';
  const layout = layoutOf(ambiguous);
  const known = answers.ordreDatesQif.get(layout);
  if (known) return known;
  throw new QuestionAsked({ kind: 'ordreDates', layout, example: ambiguous.date });
}

const PLAIN_AMOUNT = /^[+-]?\d+(\.\d{1,2})?$/;

/** An amount as written in either convention: the last of "," and "." before one or two digits is the decimal mark. */
function amountOf(record: QifRecord): string {
  if (PLAIN_AMOUNT.test(record.amount)) return amountText(record.amount, '');
  let text = record.amount.replace(/[\s\u00a0\u202f']/g, '');
  const decimal = /[.,](\d{1,2})$/.exec(text);
  const mark = decimal ? text[decimal.index] : '';
  text = text.replace(mark === ',' ? /\./g : /,/g, '').replace(',', '.');
  if (!/^[+-]?(\d+(\.\d*)?|\.\d+)$/.test(text) || !Number.isFinite(Number(text))) {
    fail(`montant illisible « ${record.amount} »`, record.line);
  }
  return formatTwoDecimals(Number(text));
}

/** QIF files, bank and credit card sections. */
export const qifFormat: StatementFormat = {
  recognizes: (text) => QIF_START.test(text.slice(0, 256)),

  read(text, answers, accept: (row: StatementRow) => void) {
    const found = records(text);
    const order = dateOrder(found, answers);
    // Same date, amount and text: told apart by their rank, so a re-import matches each again.
    const seen = new Map<string, number>();
    // A statement has a few hundred distinct dates: each is checked once.
    const dates = new Map<string, string>();
    for (const record of found) {
      let date = dates.get(record.date);
      if (date === undefined) dates.set(record.date, (date = isoDate(record, order)));
      const amount = amountOf(record);
      const { payee, memo } = record;
      const description = payee && memo && !payee.includes(memo) ? `${payee} ${memo}` : payee || memo;
      const key = [date, amount, description.toLowerCase()].join('|');
      const rank = seen.get(key) ?? 0;
      seen.set(key, rank + 1);
      accept({ date, description, montant: Number(amount), type: '', hash: `qif|${key}|${rank}` });
    }
    return { format: 'QIF', ignored: 0, total: found.length };
  },
};
