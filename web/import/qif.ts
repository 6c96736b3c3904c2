import { dateParts, judgeDateOrder, readDate, readLoneAmount } from './cell-reading';
import { LineCursor } from './csv';
import { QuestionAsked, StatementError, type DateOrder, type ImportAnswers, type StatementFormat, type StatementSummary } from './format';
import type { StatementRow } from './statement';
import { isSpaceAt } from './text';

// Quicken Interchange Format: a "!Type:" line opens a section, each record is
// lines starting with a field letter, "^" ends it (the end of the file ends the last). Only bank, cash and credit
// card sections hold account transactions.
const QIF_START = /^\s*!(type|account|option|clear)/i;
const TRANSACTION_SECTIONS = new Set(['bank', 'ccard', 'cash']);

interface QifRecord {
  /** Where the record starts in the text, for a message's line number. */
  start: number;
  section: string;
  date: string;
  amount: string;
  payee: string;
  memo: string;
}

/** A problem at a place in the text; `read` turns it into the message with its line. */
class QifProblem extends Error {
  constructor(
    readonly problem: string,
    readonly position: number,
  ) {
    super(problem);
  }
}

function fail(problem: string, position: number): never {
  throw new QifProblem(problem, position);
}

/** The value of the field line whose letter stands at `at`. */
const valueAt = (text: string, at: number, end: number) => text.slice(at + 1, end).trim();

/** What a walk through the records reads of each: the first pass needs only dates. */
type Pass = 'dates' | 'all';

/**
 * Calls `each` with every record of the bank, cash and card sections, each
 * closed by "^" or, the last one, by the end of the file. The record object is reused: a large file's records are
 * never all held at once. Only values read are copied out of the text.
 */
function eachRecord(text: string, pass: Pass, each: (record: Readonly<QifRecord>) => void): void {
  const lines = new LineCursor(text);
  let section = '';
  const record: QifRecord = { start: 0, section: '', date: '', amount: '', payee: '', memo: '' };
  let open = false;
  while (lines.advance()) {
    let first = lines.start;
    while (isSpaceAt(text, first)) first++;
    const code = text[first];
    if (code === '^') {
      if (open && TRANSACTION_SECTIONS.has(section)) each(record);
      open = false;
      continue;
    }
    if (code === '!') {
      if (open) fail('opération sans ^ final', record.start);
      const type = /^type:\s*(.*)$/i.exec(valueAt(text, first, lines.end));
      section = type ? type[1].trim().toLowerCase() : '';
      continue;
    }
    if (!open) {
      open = true;
      record.start = lines.start;
      record.section = section;
      record.date = record.amount = record.payee = record.memo = '';
    }
    if (code === 'D') record.date = valueAt(text, first, lines.end);
    else if (pass === 'dates') continue;
    else if (code === 'T' || (code === 'U' && record.amount === '')) record.amount = valueAt(text, first, lines.end);
    else if (code === 'P') record.payee = valueAt(text, first, lines.end);
    else if (code === 'M') record.memo = valueAt(text, first, lines.end);
  }
  // Some banks leave out the last record's "^": the end of the file closes it.
  if (open && TRANSACTION_SECTIONS.has(section)) each(record);
}

// Quicken writes "3/15'24" and may pad with spaces: "3/ 1'24".
const DATE_TEXT = /^\d{1,4}[/.-]\d{1,2}[/.-]\d{2,4}$/;
const dateText = (written: string) => written.replace(/\s+/g, '').replace("'", '/');

/** Day, month and year of a QIF date as written, in file order: "3/15'24" gives ["3", "15", "24"]. */
function partsOf(written: string): [string, string, string] | null {
  const text = dateText(written);
  return DATE_TEXT.test(text) ? dateParts(text) : null;
}

function isoDate(record: QifRecord, order: DateOrder): string {
  const text = dateText(record.date);
  const date = DATE_TEXT.test(text) ? readDate(text, order) : null;
  if (!date) fail(`date illisible « ${record.date} »`, record.start);
  return date;
}

/** The shape of a file's dates, digits hidden: files of one bank share it. */
const dateLayoutOf = (record: QifRecord) => `${record.section} ${record.date.replace(/\d/g, 'n')}`;

/** Day first or month first, from the dates themselves, the user's answer, or a question. */
function dateOrder(found: readonly QifRecord[], answers: ImportAnswers): DateOrder {
  const judged = judgeDateOrder(found.map((record) => partsOf(record.date)));
  if (judged && 'conflict' in judged) {
    const [dayFirst, monthFirst] = judged.conflict.map((i) => found[i]);
    fail(`dates contradictoires « ${dayFirst.date} » et « ${monthFirst.date} »`, monthFirst.start);
  }
  if (judged) return judged.order;
  const ambiguous = found.find((record) => partsOf(record.date)?.[0].length !== 4);
  if (!ambiguous) return 'jour';
  const layout = dateLayoutOf(ambiguous);
  const known = answers.ordreDatesQif.get(layout);
  if (known) return known;
  throw new QuestionAsked({ kind: 'ordreDates', layout, example: ambiguous.date });
}

function amountOf(record: QifRecord): string {
  const amount = readLoneAmount(record.amount);
  if (amount === null) fail(`montant illisible « ${record.amount} »`, record.start);
  return amount;
}

function readRecords(text: string, answers: ImportAnswers, accept: (row: StatementRow) => void): StatementSummary {
  // A first pass for the dates alone: their order must be known before any row is read.
  const firstOfEachDate = new Map<string, QifRecord>();
  let total = 0;
  eachRecord(text, 'dates', (record) => {
    total++;
    if (!firstOfEachDate.has(record.date)) firstOfEachDate.set(record.date, { ...record });
  });
  const order = dateOrder([...firstOfEachDate.values()], answers);
  // Same date, amount and text: told apart by their rank, so a re-import matches each again.
  // Kept per date, as keys begin with it: many small maps cost less than one of every row.
  const seenByDate = new Map<string, Map<string, number>>();
  // A statement has a few hundred distinct dates: each is checked once.
  const dates = new Map<string, string>();
  eachRecord(text, 'all', (record) => {
    let date = dates.get(record.date);
    if (date === undefined) dates.set(record.date, (date = isoDate(record, order)));
    let seen = seenByDate.get(date);
    if (!seen) seenByDate.set(date, (seen = new Map()));
    const amount = amountOf(record);
    const { payee, memo } = record;
    const description = payee && memo && !payee.includes(memo) ? `${payee} ${memo}` : payee || memo;
    // Keyed by the hash a first such row gets, so that a row unlike any
    // before keeps one text, not a key and a hash.
    const first = ['qif', date, amount, description.toLowerCase(), '0'].join('|');
    const rank = seen.get(first) ?? 0;
    seen.set(first, rank + 1);
    const hash = rank === 0 ? first : `${first.slice(0, -1)}${rank}`;
    accept({ date, description, montant: Number(amount), type: '', hash });
  });
  return { format: 'QIF', ignored: 0, total };
}

/** QIF files, bank and credit card sections. */
export const qifFormat: StatementFormat = {
  recognizes: (text) => QIF_START.test(text.slice(0, 256)),

  read(text, answers, accept: (row: StatementRow) => void) {
    try {
      return readRecords(text, answers, accept);
    } catch (error) {
      if (!(error instanceof QifProblem)) throw error;
      // Line numbers are counted only for a message: most files never need one.
      const line = text.slice(0, error.position).split('\n').length;
      throw new StatementError(`Fichier QIF illisible : ${error.problem} ligne ${line}`);
    }
  },
};
