// Generated and damaged statements through parseStatement and prepareImport:
// nothing may throw and every preview invariant must hold. Each reader is
// fuzzed on its own inputs: Revolut CSV in any language, OFX, QIF, and any
// CSV read through a random (even nonsensical) remembered mapping.
//   npx tsx bench/statement.fuzz.ts [inputs = 1000000] [seed = 1] [revolut|ofx|qif|csv]
import { readdirSync, readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import type { Transaction } from '../web/domain';
// Not the index: it brings in the rune-based pending import, which needs the Svelte compiler.
import { answersOf } from '../web/import/answers';
import type { ImportAnswers } from '../web/import/format';
import { STATUS_ORDER, prepareImport, type ImportPreview } from '../web/import/preview';
import { StatementError } from '../web/import/format';
import { parseStatement, type ParsedStatement } from '../web/import/statement';
import { Random, doubleEncoded, mutate, randomBytesText, report } from './fuzz-input';
import { makeHistory, makeStatement } from './revolut';

const INPUTS = Number(process.argv[2] ?? 1_000_000);
const SEED = Number(process.argv[3] ?? 1);
const READER = process.argv[4] ?? 'revolut';
const random = new Random(SEED);

const FIXTURES = new URL('../web/import/fixtures/', import.meta.url);
const history = makeHistory(300);
const realShaped = [
  ...readdirSync(FIXTURES).map((name) => readFileSync(new URL(name, FIXTURES), 'utf8')),
  makeStatement(40, history, true),
  makeStatement(40, history, false),
];

const HEADERS: readonly (readonly string[])[] = [
  ['Date de fin', 'Completed Date', 'COMPLETED DATE', ' date de fin ', 'Datum des Abschlusses'],
  ['Description', 'DESCRIPTION', 'Beschreibung'],
  ['Montant', 'Amount', 'amount', 'Betrag'],
  ['Frais', 'Fee', 'Gebühr'],
  ['Devise', 'Currency', 'Währung'],
  ['État', 'Etat', 'State', 'ÉTAT', 'E\u0301tat', 'Status'],
  ['Type', 'Art', 'Typ'],
  ['Solde', 'Balance', 'Kontostand', 'Guthaben'],
  ['Produit', 'Product', 'Date de début', 'Started Date', ''],
];
const CELLS = {
  date: ['2024-03-15 10:22:31', '2024-03-15', '15/03/2024 10:22', '', '2024-02-30', '9999-99-99', '２０２４-03-15', '2024-3-5', ' 2024-03-15'],
  text: ['Boulangerie du Port', 'Café "Le Zinc", Paris', 'UBER TRIP 4411', '', 'İSTANBUL ẞ', 'a;b,c', 'x\u0301\u2028y', '\ud800', 'Netflix.com'],
  amount: ['-12,50', '-12.50', '1 234,56', '1\u202f234,56', '1,234.56', '-1e3', '1e400', '-1e400', '', 'abc', '+.5', '-', '0', '-0.001', '99999999999999999999999'],
  state: ['COMPLETED', 'TERMINÉ', 'Terminé', 'completed ', 'PENDING', 'DECLINED', '', 'TERMINE\u0301', 'ABGESCHLOSSEN', 'AUSSTEHEND', '__proto__'],
  currency: ['EUR', 'eur', ' EUR', 'USD', '', 'ÉUR'],
};
const CELL_OF_COLUMN = [CELLS.date, CELLS.text, CELLS.amount, CELLS.amount, CELLS.currency, CELLS.state, CELLS.text, CELLS.amount, CELLS.text];
const PIECES = [
  ',', ';', '"', '""', '\n', '\r', '\r\n', '\n\n', ' ', '\t', '\u00a0', '\u202f', '\ufeff', '\u2028', '\u0000', '\ud800',
  'é', 'É', 'e\u0301', 'İ', '-', '.', '0', '9', 'e', 'E', '1e309', 'COMPLETED', 'TERMINÉ', 'EUR', 'USD', 'Montant',
  'Amount', 'État', 'Date de fin', '2024-03-15', '15/03/2024',
];
const LINE_ENDS = ['\n', '\n', '\r\n', '\r', '\n \t\n', '\n\u00a0\n'];

/** A quoted or bare cell; quoted cells may hold the delimiter and doubled quotes. */
function cell(text: string, delimiter: string): string {
  if (random.chance(0.7)) return text;
  const inner = random.chance(0.3) ? `${text}${delimiter}""x""` : text.replaceAll('"', '""');
  return random.chance(0.1) ? `"${inner}` : `"${inner}"`;
}

/** A statement built from the column vocabulary: any order, language, delimiter, quoting and line ends. */
function generated(): string {
  const delimiter = random.pick([',', ';', ',', ';', '\t']);
  const columns = HEADERS.map((_, i) => i).filter(() => random.chance(0.85)).sort(() => random.next() - 0.5);
  let header = columns.map((c) => cell(random.pick(HEADERS[c]), delimiter)).join(delimiter);
  if (random.chance(0.1)) header = doubleEncoded(header);
  if (random.chance(0.1)) header = `\ufeff${header}`;
  const lines = [header];
  const rows = random.chance(0.002) ? 2000 : random.below(30);
  for (let r = 0; r < rows; r++) {
    const cells = columns.map((c) => cell(random.pick(CELL_OF_COLUMN[c]), delimiter));
    if (random.chance(0.05)) cells.pop();
    if (random.chance(0.05)) cells.push('extra');
    lines.push(cells.join(delimiter));
  }
  if (random.chance(0.002)) lines.push(`${'x'.repeat(100_000 + random.below(200_000))}${delimiter}`.repeat(columns.length));
  return lines.map((line) => line + random.pick(LINE_ENDS)).join('');
}

function damaged(): string {
  let text = random.pick(random.chance(0.5) ? realShaped : [generated()]);
  const edits = 1 + random.below(8);
  for (let i = 0; i < edits; i++) text = mutate(random, text, PIECES, realShaped);
  return text;
}

function randomPieces(): string {
  return Array.from({ length: random.below(60) }, () => random.pick(PIECES)).join('');
}

function revolutStatement(): string {
  const kind = random.below(10);
  if (kind === 0) return randomBytesText(random, 400);
  if (kind === 1) return randomPieces();
  if (kind < 5) return generated();
  return damaged();
}

const OFX_PIECES = ['<', '>', '</', '<STMTTRN>', '</STMTTRN>', '<TRNAMT>', '<DTPOSTED>', '<CURDEF>USD', '<CURRENCY>', '</CURRENCY>',
  '<CURSYM>EUR', '&amp;', '&#39;', '&#0;', '&#xD800;', '&', '\n', '</BANKTRANLIST>', '<FITID>', '2024', '-', ',', '.', '\u0000'];
const ofxValues = {
  DTPOSTED: ['20240315', '20240315120000.000[-5:EST]', '2024', '', 'x', '99999999'],
  TRNAMT: ['-12.50', '+3', '12,50', '-.5', '', 'abc', '1e999', '--1', '99999999999999999999'],
  NAME: ['Boulangerie', 'H&amp;M', 'McDonald&#39;s', '', 'a<b', '&#x1F600;'],
};

/** A well-formed OFX statement, SGML or XML, of a few random transactions. */
function ofxText(): string {
  const xml = random.chance(0.5);
  const leaf = (tag: string, value: string) => `<${tag}>${value}${xml ? `</${tag}>` : ''}`;
  const transactions = Array.from({ length: random.below(20) }, (_, i) =>
    ['<STMTTRN>', leaf('TRNTYPE', 'POS'), leaf('DTPOSTED', random.pick(ofxValues.DTPOSTED)), leaf('TRNAMT', random.pick(ofxValues.TRNAMT)),
      leaf('FITID', random.chance(0.9) ? String(i) : ''), leaf('NAME', random.pick(ofxValues.NAME)), '</STMTTRN>'].join('\n'));
  const head = xml ? '<?xml version="1.0"?>\n<?OFX OFXHEADER="200"?>' : 'OFXHEADER:100\nDATA:OFXSGML\n';
  return [head, '<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>', leaf('CURDEF', random.pick(['EUR', 'USD', ''])),
    `<BANKACCTFROM>${leaf('ACCTID', '0001')}</BANKACCTFROM><BANKTRANLIST>`, ...transactions, '</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>'].join('\n');
}

const QIF_PIECES = ['^', '\n', '!Type:Bank', '!Type:CCard', '!Account', 'D', 'T', 'U', 'P', 'M', '/', "'", '.', ',', '-', '1', '3', '13', '31', '\r\n'];
const QIF_DATES = ['15/03/2024', '03/15/2024', '03/04/2024', "3/15'24", '3/ 1\'24', '2024-03-15', '15.03.24', '31/02/2024', '', 'x', '99/99/9999'];
const QIF_AMOUNTS = ['-12,50', '-12.50', '1,234.56', '1.234,56', '2 500,00', '', 'abc', '1e999', '-'];

/** A QIF file of a few random records, some sections other than bank. */
function qifText(): string {
  const lines = [random.pick(['!Type:Bank', '!Type:CCard', '!Type:Cash', '!Type:Invst', '!Option:AutoSwitch'])];
  for (let i = random.below(20); i > 0; i--) {
    lines.push(`D${random.pick(QIF_DATES)}`, `T${random.pick(QIF_AMOUNTS)}`, `P${random.pick(CELLS.text)}`);
    if (random.chance(0.3)) lines.push(`M${random.pick(CELLS.text)}`);
    lines.push('^');
  }
  return lines.join(random.pick(['\n', '\r\n']));
}

function damagedWith(base: () => string, pieces: readonly string[]): string {
  let text = base();
  for (let i = random.below(4); i > 0; i--) text = mutate(random, text, pieces, [base()]);
  return text;
}

const COLUMN_KEYS = ['date', 'description', 'montant', 'debit', 'credit', 'solde', 'devise'] as const;

/** Answers as a stored config may hold them: sensible, odd, or aimed at this very file. */
function someAnswers(text: string): ImportAnswers {
  const header = text.split('\n').find((line) => /\S/.test(line))?.trim() ?? '';
  const column = () => random.pick([-1, 0, 1, 2, 3, 8, 9, 40, 1.5, NaN, '2']);
  const mapping = Object.fromEntries(COLUMN_KEYS.map((key) => [key, column()]));
  Object.assign(mapping, { formatDate: random.pick(['aaaa-mm-jj', 'jj/mm/aaaa', 'mm/jj/aaaa', 'x']), separateurDecimal: random.pick([',', '.', ';']) });
  return answersOf({
    etatsReleve: { abgeschlossen: random.chance(0.5), ausstehend: random.chance(0.5), pending: true, ['__proto__']: 'x' },
    ordreDatesQif: { [`bank ${random.pick(['nn/nn/nnnn', 'n/nn\'nn'])}`]: random.pick(['jour', 'mois', 'x']) },
    correspondancesCsv: random.chance(0.8) ? { [header]: mapping } : 'odd',
  });
}

const BANK_COLUMNS = [
  ['Date', 'Date opération', 'Posted'], ['Libellé', 'Payee', 'Description'], ['Montant', 'Amount'], ['Débit'], ['Crédit'], ['Solde'], ['Devise'],
];
const BANK_CELLS = [CELLS.date.concat(['15/03/2024', '03/15/24', '2024/03/15']), CELLS.text, CELLS.amount, CELLS.amount, CELLS.amount, CELLS.amount, CELLS.currency];

/** Another bank's CSV: its own names, any delimiter, cells of every kind. */
function bankCsvText(): string {
  const delimiter = random.pick([';', ',', '\t', '|']);
  const columns = BANK_COLUMNS.map((_, i) => i).filter(() => random.chance(0.7));
  const lines = [columns.map((c) => random.pick(BANK_COLUMNS[c])).join(delimiter)];
  for (let r = random.below(20); r > 0; r--) lines.push(columns.map((c) => cell(random.pick(BANK_CELLS[c]), delimiter)).join(delimiter));
  return lines.join(random.pick(LINE_ENDS));
}

function statement(): string {
  if (READER === 'csv') return random.chance(0.3) ? bankCsvText() : damagedWith(bankCsvText, PIECES);
  if (READER === 'ofx') return random.chance(0.3) ? ofxText() : damagedWith(ofxText, OFX_PIECES);
  if (READER === 'qif') return random.chance(0.3) ? qifText() : damagedWith(qifText, QIF_PIECES);
  return revolutStatement();
}

// Histories restored from old backups may hold anything in any field.
const ODD_RECORDS = [null, 42, 'text', [], {}, { description: 7, panier: 'Envie' }, { description: 'Netflix', panier: {}, sousCategorie: null }];
function someHistory(): Transaction[] {
  const size = random.below(12);
  return Array.from({ length: size }, () => (random.chance(0.2) ? random.pick(ODD_RECORDS) : random.pick(history))) as Transaction[];
}

const ISO = /^\d{4}-\d{2}-\d{2}$/;

/** The broken invariants of one statement and its preview; empty when all hold. */
function brokenRules(parsed: ParsedStatement, preview: ImportPreview, lines: number): string[] {
  const broken: string[] = [];
  const check = (holds: boolean, rule: string) => holds || broken.push(rule);
  check(parsed.rows.length === parsed.total - parsed.ignored, 'rows = total - ignored (parseStatement)');
  check(parsed.ignored >= 0 && parsed.total <= lines, 'total within the data lines');
  const { rows, counts } = preview;
  check(rows.length === preview.total - preview.ignored, 'rows = total - ignored (prepareImport)');
  check(counts.auto + counts.suggested + counts.todo + preview.duplicates === rows.length, 'counts + duplicates = rows');
  check(rows.filter((r) => r.duplicate).length === preview.duplicates, 'duplicates flagged');
  const dated = rows.map((r) => r.date).filter((d) => ISO.test(d)).sort();
  check(preview.minDate === (dated[0] ?? '') && preview.maxDate === (dated.at(-1) ?? ''), 'ISO-only period');
  for (let i = 1; i < rows.length; i++) {
    const [a, b] = [rows[i - 1], rows[i]];
    const byStatus = STATUS_ORDER[a.status] - STATUS_ORDER[b.status];
    if (byStatus > 0 || (byStatus === 0 && a.date > b.date)) {
      broken.push('review order');
      break;
    }
  }
  check(rows.every((r) => typeof r.panier === 'string' && typeof r.sousCategorie === 'string' && typeof r.cycle === 'string'), 'row texts');
  return broken;
}

const REFUSED: ParsedStatement = { rows: [], ignored: 0, total: 0 };

/** A file refused for a row's date is an answer, like prepareImport's error; any other throw is a failure. */
function parsedOrRefused(text: string): ParsedStatement {
  try {
    return parseStatement(text);
  } catch (error) {
    if (error instanceof StatementError) return REFUSED;
    throw error;
  }
}

const nonBlankLineCount = (text: string) => text.split(/\r?\n/).filter((l) => /\S/.test(l)).length;

const failures: string[] = [];
const start = performance.now();
for (let i = 0; i < INPUTS; i++) {
  const text = statement();
  try {
    const parsed = parsedOrRefused(text);
    const imported = new Set(parsed.rows.filter(() => random.chance(0.3)).map((r) => r.hash));
    const preview = prepareImport(text, someHistory(), imported, { answers: someAnswers(text) });
    const broken = brokenRules(parsed, preview, Math.max(0, nonBlankLineCount(text) - 1));
    if (broken.length) failures.push(`#${i}: ${broken.join(', ')}: ${JSON.stringify(text.slice(0, 300))}`);
  } catch (error) {
    failures.push(`#${i}: threw ${String(error)}: ${JSON.stringify(text.slice(0, 300))}`);
  }
}
report(`statement fuzz, ${READER} (seed ${SEED})`, INPUTS, failures.length, performance.now() - start);
for (const failure of failures.slice(0, 10)) console.log(failure);
