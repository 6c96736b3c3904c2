import { DEFAULT_CYCLE_START_DAY, cycleLabel, type Transaction } from '../domain';
import type { StatementRow } from './statement';
import { categoryIndexOf, suggestCategory, type CategoryStatus } from './learner';
import { NO_ANSWERS, QuestionAsked, StatementError, type ImportAnswers, type ImportQuestion } from './format';
import { readAnyStatement } from './formats';
import { memoize } from './text';

/** One accepted statement row as the user reviews it. */
export interface ImportRow {
  date: string;
  cycle: string;
  description: string;
  montant: number;
  /** Shown in the preview, never stored. */
  type: string;
  panier: string;
  sousCategorie: string;
  /** As proposed; editing the row does not change it. */
  status: CategoryStatus;
  hash: string;
  /** The hash was recorded by an earlier import. */
  duplicate: boolean;
}

export interface ImportPreview {
  /** Every accepted row, duplicates included, in review order. */
  rows: ImportRow[];
  total: number;
  ignored: number;
  duplicates: number;
  /** The statement's period: smallest and largest YYYY-MM-DD row date, '' without one. */
  minDate: string;
  maxDate: string;
  /** Rows of each status among those that are not duplicates. */
  counts: Record<CategoryStatus, number>;
}

/** Review order: rows to categorise first, automatic ones last. */
export const STATUS_ORDER: Readonly<Record<CategoryStatus, number>> = Object.freeze({ todo: 0, suggested: 1, auto: 2 });

// Replace mode deletes the period's transactions by comparing date texts, so
// only true ISO dates may bound it: "15/03/2024" would enclose most of history.
const ISO_DATE = /^\d{4}-\d{2}-\d{2}$/;

const byDate = (a: ImportRow, b: ImportRow) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0);

/**
 * By status, then by date, equal rows in file order. Each status's rows are
 * sorted apart: statements come in date order, so each sort only checks it.
 */
function inReviewOrder(byStatus: Record<CategoryStatus, ImportRow[]>): ImportRow[] {
  return byStatus.todo.sort(byDate).concat(byStatus.suggested.sort(byDate), byStatus.auto.sort(byDate));
}

const notDuplicates = (rows: readonly ImportRow[]) => rows.reduce((count, row) => (row.duplicate ? count : count + 1), 0);

/** What a reading needs beside the text and the history. */
export interface ImportOptions {
  answers?: ImportAnswers;
  /** The day cycles start on; 27 when not given. */
  startDay?: number;
}

/** A file read: its preview and format, or what the user must answer, or why it cannot be read. */
export type ImportOutcome =
  | { kind: 'preview'; preview: ImportPreview; format: string }
  | { kind: 'question'; question: ImportQuestion }
  | { kind: 'error'; message: string };

/** The statement's rows with their proposed categories; empty when the file asks a question or cannot be read. */
export function prepareImport(
  text: string,
  transactions: readonly Transaction[],
  importedHashes: ReadonlySet<string>,
  options: ImportOptions = {},
): ImportPreview {
  const outcome = readImport(text, transactions, importedHashes, options);
  if (outcome.kind === 'preview') return outcome.preview;
  return { rows: [], total: 0, ignored: 0, duplicates: 0, minDate: '', maxDate: '', counts: { auto: 0, suggested: 0, todo: 0 } };
}

/** The statement's rows with their proposed categories, marked when imported before. */
export function readImport(
  text: string,
  transactions: readonly Transaction[],
  importedHashes: ReadonlySet<string>,
  options: ImportOptions = {},
): ImportOutcome {
  const index = categoryIndexOf(transactions);
  // Not remembered per description: a lookup costs about what the memo's own did,
  // and a statement of new descriptions only grew its map.
  const suggest = (description: string) => suggestCategory(description, index);
  let duplicates = 0;
  let minDate = '';
  let maxDate = '';
  // Statements repeat their dates; a large one has a few hundred distinct ones.
  const startDay = options.startDay ?? DEFAULT_CYCLE_START_DAY;
  const cycleOf = memoize((date: string) => cycleLabel(date, startDay));
  const isIsoDate = memoize((date: string) => ISO_DATE.test(date));
  const [todo, suggested, auto]: ImportRow[][] = [[], [], []];
  const accept = (row: StatementRow) => {
    const { panier, sousCategorie, status } = suggest(row.description);
    const { date, description, montant, type, hash } = row;
    const duplicate = importedHashes.has(hash);
    if (duplicate) duplicates++;
    if (isIsoDate(date)) {
      if (minDate === '' || date < minDate) minDate = date;
      if (maxDate === '' || date > maxDate) maxDate = date;
    }
    const imported = { date, cycle: cycleOf(date), description, montant, type, panier, sousCategorie, status, hash, duplicate };
    // Compared rather than looked up by name: a lookup by a changing key cost more than the comparisons.
    (status === 'auto' ? auto : status === 'suggested' ? suggested : todo).push(imported);
  };
  let summary;
  try {
    summary = readAnyStatement(text, options.answers ?? NO_ANSWERS, accept);
  } catch (error) {
    // Rows already read are dropped with the rest: nothing of a file half read is shown.
    if (error instanceof QuestionAsked) return { kind: 'question', question: error.question };
    if (error instanceof StatementError) return { kind: 'error', message: error.message };
    throw error;
  }
  const rows = inReviewOrder({ todo, suggested, auto });
  const counts = { auto: notDuplicates(auto), suggested: notDuplicates(suggested), todo: notDuplicates(todo) };
  const { total, ignored, format } = summary;
  return { kind: 'preview', preview: { rows, total, ignored, duplicates, minDate, maxDate, counts }, format };
}
