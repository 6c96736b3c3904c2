/** One row a reader accepts. */
export interface StatementRow {
  /** YYYY-MM-DD. */
  date: string;
  description: string;
  /** Amount minus fee, to two decimals. */
  montant: number;
  type: string;
  hash: string;
}

/** What a reader tells of the file besides its rows. */
export interface StatementSummary {
  /** The recognised format as the preview names it. */
  format: string;
  /** Counted rows left out (state, currency). */
  ignored: number;
  /** Data rows counted. */
  total: number;
}

/** A layout's columns, as the user mapped them: -1 for a column left out. */
export interface CsvMapping {
  date: number;
  description: number;
  /** One signed amount column, or -1 when debit and credit are apart. */
  montant: number;
  debit: number;
  credit: number;
  solde: number;
  devise: number;
  formatDate: DateForm;
  separateurDecimal: ',' | '.';
}

export type DateForm = 'aaaa-mm-jj' | 'jj/mm/aaaa' | 'mm/jj/aaaa';
export type DateOrder = 'jour' | 'mois';

/** The user's earlier answers, read from the document's config. */
export interface ImportAnswers {
  /** Normalised state value → whether it means completed. */
  etatsReleve: ReadonlyMap<string, boolean>;
  /** QIF layout → which comes first in its dates. */
  ordreDatesQif: ReadonlyMap<string, DateOrder>;
  /** Header line → its columns. */
  correspondancesCsv: ReadonlyMap<string, CsvMapping>;
}

export const NO_ANSWERS: ImportAnswers = Object.freeze({
  etatsReleve: new Map(),
  ordreDatesQif: new Map(),
  correspondancesCsv: new Map(),
});

/** What a reader needs the user to tell before it can go on. */
export type ImportQuestion =
  | { kind: 'etats'; states: { state: string; rows: number }[] }
  | { kind: 'ordreDates'; layout: string; example: string }
  | { kind: 'correspondance'; header: string; columns: string[]; sample: string[][]; rows: TableRow[]; delimiter: string };

/** A row under a CSV's header: its cells, and its line in the file. */
export interface TableRow {
  cells: string[];
  line: number;
}

/** A file of a recognised format that cannot be read; the message is shown as it is. */
export class StatementError extends Error {}

/** Thrown by a reader that cannot go on without the user's answer. */
export class QuestionAsked extends Error {
  readonly question: ImportQuestion;

  constructor(question: ImportQuestion) {
    super(question.kind);
    this.question = question;
  }
}

/**
 * One file format: says whether a text is its own, then hands each accepted
 * row to `accept` in file order. Readers never commit anything; they throw
 * `StatementError` or `QuestionAsked` instead of guessing.
 */
export interface StatementFormat {
  recognizes(text: string): boolean;
  read(text: string, answers: ImportAnswers, accept: (row: StatementRow) => void): StatementSummary;
}
