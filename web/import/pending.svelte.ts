import { cycleLabel, cycleStartDay } from '../domain';
import { platform } from '../platform';
import { deepCopy, type BudgetStore, type DateRange } from '../store';
import { answersOf } from './answers';
import { decodeStatement } from './encoding';
import type { CsvMapping, DateOrder, ImportQuestion } from './format';
import { readImport, type ImportPreview, type ImportRow } from './preview';
import { normalizeState } from './statement';

export type ImportMode = 'add' | 'replace';

type ImportStore = Pick<BudgetStore, 'transactions' | 'importedSet' | 'commitImport' | 'config' | 'recordImportAnswers'>;

export const EMPTY_FILE_ERROR = 'Fichier vide ou format non reconnu.';
export const READ_ERROR = 'Erreur de lecture : ';

// A year of daily use is a few megabytes; reading far more would stall the window.
const MAX_FILE_BYTES = 50 * 1024 * 1024;
const TOO_LARGE_ERROR = (bytes: number) =>
  `Fichier trop volumineux (${Math.round(bytes / 1024 / 1024)} Mo) : un relevé fait au plus 50 Mo.`;

/**
 * One statement import in progress, held by the import view: the preview, the
 * user's edits, the mode, and the last error or success message. Rows are
 * addressed by their position among the visible rows, since two rows may
 * share a hash.
 */
export class PendingImport {
  readonly #store: ImportStore;
  #preview = $state.raw<ImportPreview | null>(null);
  #format = $state.raw('');
  #question = $state.raw<ImportQuestion | null>(null);
  /** The chosen file's text while its import is open, read again after each answer. */
  #text = '';
  #rows = $state.raw<readonly ImportRow[]>([]);
  #mode = $state.raw<ImportMode>('add');
  #error = $state.raw('');
  #success = $state.raw('');
  /** Number of the latest file chosen: a read that finishes after a later choice is dropped. */
  #choice = 0;
  /** Positions in `rows` of the rows shown in the current mode. */
  #shown = $derived(this.#rows.flatMap((row, i) => (this.#mode === 'replace' || !row.duplicate ? [i] : [])));
  #visibleRows = $derived(this.#shown.map((i) => this.#rows[i]));
  #rowsToReview = $derived(this.#visibleRows.filter((row) => row.status !== 'auto').length);
  #newRows = $derived(this.#rows.filter((row) => !row.duplicate).length);

  constructor(store: ImportStore) {
    this.#store = store;
  }

  get preview(): ImportPreview | null {
    return this.#preview;
  }

  /** Every previewed row with the user's edits, in review order. */
  get rows(): readonly ImportRow[] {
    return this.#rows;
  }

  /** The recognised format, as the preview names it. */
  get format(): string {
    return this.#format;
  }

  /** What the file needs the user to tell before it can be previewed. */
  get question(): ImportQuestion | null {
    return this.#question;
  }

  /** The chosen file's text, for the mapping step's live preview. */
  get text(): string {
    return this.#text;
  }

  get mode(): ImportMode {
    return this.#mode;
  }

  get error(): string {
    return this.#error;
  }

  get success(): string {
    return this.#success;
  }

  /** The rows that confirming commits: all in "replace", the new ones in "add". */
  get visibleRows(): readonly ImportRow[] {
    return this.#visibleRows;
  }

  /** Visible rows not categorised automatically. */
  get rowsToReview(): number {
    return this.#rowsToReview;
  }

  /** Rows not imported before, whatever the mode. */
  get newRows(): number {
    return this.#newRows;
  }

  /** Reads the chosen statement into a fresh preview in mode "add", or sets the error. */
  async chooseFile(file: Blob | null | undefined): Promise<void> {
    this.#error = '';
    this.#success = '';
    if (!file) return;
    const choice = ++this.#choice;
    if (file.size > MAX_FILE_BYTES) return this.#fail(TOO_LARGE_ERROR(file.size));
    try {
      let text = await platform.readText(file);
      // Not UTF-8 (or UTF-16): read the bytes again in the encoding they are in.
      if (text.includes('\ufffd')) text = decodeStatement(await platform.readBytes(file));
      if (choice !== this.#choice) return;
      this.#text = text;
      this.#prepare();
    } catch (error) {
      if (choice !== this.#choice) return;
      this.#fail(READ_ERROR + (error instanceof Error ? error.message : String(error)));
    }
  }

  /** Records which unknown state means completed (none with null), then reads the file again. */
  answerStates(completed: string | null): void {
    const question = this.#question;
    if (question?.kind !== 'etats') return;
    const answers = question.states.map(({ state }) => [normalizeState(state), state === completed] as const);
    this.#store.recordImportAnswers('etatsReleve', Object.fromEntries(answers));
    this.#prepare();
  }

  /** Records whether the QIF file's dates start with the day or the month, then reads it again. */
  answerDateOrder(order: DateOrder): void {
    const question = this.#question;
    if (question?.kind !== 'ordreDates') return;
    this.#store.recordImportAnswers('ordreDatesQif', { [question.layout]: order });
    this.#prepare();
  }

  /** Records the columns of the CSV file's layout, then reads it again. */
  answerMapping(mapping: CsvMapping): void {
    const question = this.#question;
    if (question?.kind !== 'correspondance') return;
    this.#store.recordImportAnswers('correspondancesCsv', { [question.header]: { ...mapping } });
    this.#prepare();
  }

  #prepare(): void {
    const { transactions, importedSet, config } = this.#store;
    const outcome = readImport(this.#text, transactions, importedSet, { answers: answersOf(config), startDay: cycleStartDay(config) });
    this.#question = null;
    if (outcome.kind === 'question') {
      this.#question = outcome.question;
      return;
    }
    if (outcome.kind === 'error') return this.#fail(outcome.message);
    const { preview, format } = outcome;
    if (preview.total === 0) return this.#fail(EMPTY_FILE_ERROR);
    this.#preview = preview;
    this.#format = format;
    // Edits replace row records, never change them, so the preview's own stay as proposed.
    this.#rows = preview.rows;
    this.#mode = 'add';
  }

  setMode(mode: ImportMode): void {
    this.#mode = mode;
  }

  /** Sets the basket of the visible row at `index`. */
  setBasket(index: number, panier: string): void {
    this.#edit(index, { panier });
  }

  /** Sets the sub-category of the visible row at `index`. */
  setSubCategory(index: number, sousCategorie: string): void {
    this.#edit(index, { sousCategorie });
  }

  /** Commits the visible rows; in mode "replace" the statement's period is emptied first. */
  confirm(): void {
    const preview = this.#preview;
    if (!preview) return;
    // The start day may have changed since the preview was made.
    const startDay = cycleStartDay(this.#store.config);
    const rows = deepCopy(this.#visibleRows).map((row) => ({ ...row, cycle: cycleLabel(row.date, startDay) }));
    this.#store.commitImport(rows, this.#mode === 'replace' ? periodOf(preview) : undefined);
    this.#success = `${rows.length} transactions importées.`;
    this.#close();
  }

  cancel(): void {
    this.#close();
    this.#error = '';
  }

  #edit(index: number, change: Pick<ImportRow, 'panier'> | Pick<ImportRow, 'sousCategorie'>): void {
    const position = this.#shown[index];
    if (position === undefined) return;
    this.#rows = this.#rows.map((row, i) => (i === position ? { ...row, ...change } : row));
  }

  #fail(message: string): void {
    this.#close();
    this.#error = message;
  }

  // Also drops a read still under way: what it brings was cancelled or replaced.
  #close(): void {
    this.#choice++;
    this.#preview = null;
    this.#question = null;
    this.#text = '';
    this.#rows = [];
  }
}

/** No dated row, no period: an empty range would delete every undated transaction. */
function periodOf(preview: ImportPreview): DateRange | undefined {
  return preview.minDate === '' ? undefined : { first: preview.minDate, last: preview.maxDate };
}
