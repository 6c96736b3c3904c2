import { LineCursor, LineFields, PREAMBLE_LINES, chooseDelimiter, firstLines, readHead, splitCsvLine } from './csv';
import { QuestionAsked, type ImportAnswers, type StatementFormat, type StatementSummary } from './format';
import {
  HEADER_ALIASES,
  isCompleted,
  locateColumns,
  normalizeHeader,
  normalizeState,
  readRevolutRows,
  readStatement,
  type ColumnIndexes,
  type StatementRow,
} from './statement';

type Aliases = Readonly<Record<keyof ColumnIndexes, readonly string[]>>;

/** Revolut's headers in the languages beside French and English, after header normalisation. */
const OTHER_LANGUAGES: readonly { name: string; aliases: Aliases; completed: readonly string[] }[] = [
  {
    name: 'allemand',
    aliases: {
      dateFin: ['datum des abschlusses'],
      description: ['beschreibung'],
      montant: ['betrag'],
      frais: ['gebuhr'],
      devise: ['wahrung'],
      etat: ['status'],
      type: ['art', 'typ'],
      solde: ['kontostand', 'guthaben'],
    },
    completed: ['abgeschlossen'],
  },
];

// The ten columns of every Revolut export, whatever their names.
const TEN_COLUMNS: ColumnIndexes = { type: 0, dateFin: 3, description: 4, montant: 5, frais: 6, devise: 7, etat: 8, solde: 9 };
const DATE_TIME = /^\d{4}-\d{2}-\d{2}[ T]\d{1,2}:\d{2}(:\d{2})?$/;
const NUMBER = /^[+-]?\d+([.,]\d+)?$/;
const CURRENCY = /^[A-Z]{3}$/;

/** States known in any language; the user's answers add to them. */
const KNOWN_STATES: ReadonlyMap<string, boolean> = new Map([
  ...['termine', 'completed', ...OTHER_LANGUAGES.flatMap((l) => l.completed)].map((s) => [s, true] as const),
  ...['en attente', 'pending', 'reverted', 'declined', 'failed'].map((s) => [s, false] as const),
]);

interface Layout {
  label: string;
  columns: ColumnIndexes;
  /** French and English exports keep their old rule: other states are ignored, never asked about. */
  asksStates: boolean;
  /** Where the header line starts. */
  start: number;
}

function locate(names: readonly string[], aliases: Aliases): ColumnIndexes {
  const indexes = {} as ColumnIndexes;
  for (const role of Object.keys(aliases) as (keyof ColumnIndexes)[]) {
    indexes[role] = names.findIndex((name) => aliases[role].includes(name));
  }
  return indexes;
}

const FRENCH_NAMES: ReadonlySet<string> = new Set(Object.values(HEADER_ALIASES).map((names) => names[0]));

function frenchOrEnglish(header: readonly string[]): Layout | null {
  const columns = locateColumns(header);
  if (columns.etat < 0) return null;
  const names = header.map(normalizeHeader);
  const french = names.filter((name) => name !== 'description' && name !== 'type' && FRENCH_NAMES.has(name)).length;
  return { label: `Relevé Revolut (${french > 0 ? 'français' : 'anglais'})`, columns, asksStates: false, start: 0 };
}

function otherLanguage(header: readonly string[]): Layout | null {
  const names = header.map(normalizeHeader);
  for (const language of OTHER_LANGUAGES) {
    const columns = locate(names, language.aliases);
    if (columns.etat >= 0 && columns.montant >= 0 && columns.dateFin >= 0) {
      return { label: `Relevé Revolut (${language.name})`, columns, asksStates: true, start: 0 };
    }
  }
  return null;
}

/** Revolut's ten columns told by their content when their names are unknown. */
function byShape(header: readonly string[], rows: readonly string[][]): Layout | null {
  if (header.length !== 10 || rows.length === 0) return null;
  const fits = (cells: string[]) =>
    DATE_TIME.test(cells[2].trim()) &&
    (cells[3].trim() === '' || DATE_TIME.test(cells[3].trim())) &&
    NUMBER.test(cells[5].trim()) &&
    NUMBER.test(cells[6].trim()) &&
    CURRENCY.test(cells[7].trim()) &&
    (cells[9].trim() === '' || NUMBER.test(cells[9].trim()));
  return rows.every(fits) ? { label: 'Relevé Revolut (reconnu à ses colonnes)', columns: TEN_COLUMNS, asksStates: true, start: 0 } : null;
}

function layoutAt(text: string, start: number): Layout | null {
  const head = readHead(text, 20, start)!;
  const layout = frenchOrEnglish(head.header) ?? otherLanguage(head.header) ?? byShape(head.header, head.rows);
  return layout && { ...layout, start };
}

/**
 * The layout of the first line that is a known header. Lines above it (a
 * spreadsheet's title, the account) are skipped; below the first, a header
 * must name its date, amount and state, so that a row is never taken for one.
 */
function layoutOf(text: string): Layout | null {
  const [first, ...others] = firstLines(text, PREAMBLE_LINES + 1);
  if (!first) return null;
  const layout = layoutAt(text, 0);
  if (layout) return layout;
  for (const { start } of others) {
    const found = layoutAt(text, start);
    if (found && found.columns.dateFin >= 0 && found.columns.montant >= 0 && found.columns.etat >= 0) return found;
  }
  return null;
}

/** Every state value of the statement's counted rows with its row count, as written. */
function countStates(text: string, start: number, etat: number): Map<string, number> {
  const counts = new Map<string, number>();
  const lines = new LineCursor(text, start);
  lines.advance();
  const delimiter = chooseDelimiter(lines.line());
  const width = splitCsvLine(lines.line(), delimiter).length;
  const fields = new LineFields(text, delimiter);
  while (lines.advance()) {
    fields.read(lines.start, lines.end);
    if (fields.count < width) continue;
    const state = fields.cell(etat).trim();
    counts.set(state, (counts.get(state) ?? 0) + 1);
  }
  return counts;
}

/** What a state means, from the user's answers first; undefined when nobody knows. */
function meaningOf(state: string, answers: ImportAnswers): boolean | undefined {
  const key = normalizeState(state);
  return answers.etatsReleve.get(key) ?? KNOWN_STATES.get(key);
}

/** Asks about the states nobody knows; an empty state is never completed. */
function checkStates(text: string, layout: Layout, answers: ImportAnswers): void {
  const unknown = [...countStates(text, layout.start, layout.columns.etat)]
    .filter(([state]) => state !== '' && meaningOf(state, answers) === undefined)
    .map(([state, rows]) => ({ state, rows }));
  if (unknown.length > 0) throw new QuestionAsked({ kind: 'etats', states: unknown });
}

/** Revolut CSV exports in any language, their columns found by name or by content. */
export const revolutFormat: StatementFormat = {
  recognizes: (text) => layoutOf(text) !== null,

  read(text: string, answers: ImportAnswers, accept: (row: StatementRow) => void): StatementSummary {
    const layout = layoutOf(text);
    if (!layout) return { format: '', ignored: 0, total: 0 };
    const { columns, label, start } = layout;
    if (!layout.asksStates && start === 0) return { format: label, ...readStatement(text, accept) };
    if (layout.asksStates) checkStates(text, layout, answers);
    const completed = layout.asksStates ? (state: string) => meaningOf(state, answers) === true : isCompleted;
    return { format: label, ...readRevolutRows(text, () => columns, completed, accept, start) };
  },
};
