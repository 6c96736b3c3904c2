import { StatementError, type ImportAnswers, type StatementFormat, type StatementSummary } from './format';
import type { StatementRow } from './statement';
import { mappedCsvFormat } from './mapped-csv';
import { ofxFormat } from './ofx';
import { qifFormat } from './qif';
import { revolutFormat } from './revolut';

// The first that recognises a text reads it; the mapped CSV takes any other table.
const FORMATS: readonly StatementFormat[] = [ofxFormat, qifFormat, revolutFormat, mappedCsvFormat];

const BINARY = /[\u0000-\u0008\u000e-\u001a\u001c-\u001f]/;

/** The text without the 0x1A that DOS programs (Quicken among them) write at a file's end. */
function withoutEndOfFileMark(text: string): string {
  const end = text.trimEnd();
  return end.endsWith('\u001a') ? end.slice(0, -1) : text;
}

/** Reads a statement of any known format; throws `StatementError` or `QuestionAsked`. */
export function readAnyStatement(written: string, answers: ImportAnswers, accept: (row: StatementRow) => void): StatementSummary {
  const text = withoutEndOfFileMark(written);
  // Control characters do not occur in text exports: the file is an image, an archive, a spreadsheet…
  if (BINARY.test(text.slice(0, 4096))) throw new StatementError('Fichier illisible : contenu binaire (ni CSV, ni OFX, ni QIF).');
  const format = FORMATS.find((candidate) => candidate.recognizes(text));
  return format ? format.read(text, answers, accept) : { format: '', ignored: 0, total: 0 };
}
