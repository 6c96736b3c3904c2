import { readFileSync } from 'node:fs';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { stripAccents, type Transaction } from '../domain';
import { buildCategoryIndex, suggestCategory } from './learner';
import { STATUS_ORDER, prepareImport } from './preview';
import { formatTwoDecimals, parseAmount } from './amount';
import { readDate, revolutAmountCell } from './cell-reading';
import { StatementError } from './format';
import { splitCsvLine } from './csv';
import { locateColumns, parseStatement, type ParsedStatement } from './statement';

const fixtures = ['account-statement_en.csv', 'releve_fr.csv', 'releve_tableur.csv'].map((name) =>
  readFileSync(new URL(`./fixtures/${name}`, import.meta.url), 'utf8'),
);

// Characters that matter to the reader, so that random text hits its rules.
const piece = fc.oneof(
  fc.constantFrom(',', ';', '"', '""', '\n', '\r', '\r\n', ' ', '\u00a0', '\ufeff', 'é', 'É', '-', '.', '0', '9', 'e'),
  fc.constantFrom('COMPLETED', 'TERMINÉ', 'PENDING', 'EUR', 'usd', 'Amount', 'Montant', 'Fee', 'State', 'État', 'Balance'),
  fc.constantFrom('Completed Date', 'Date de fin', 'Description', 'Devise', '2024-03-15 10:22', '15/03/2024', '-12,50'),
  fc.string({ maxLength: 4 }),
);
const randomText = fc.array(piece, { maxLength: 80 }).map((pieces) => pieces.join(''));

/** A fixture with a few characters replaced, inserted or deleted. */
const mutatedFixture = fc
  .tuple(fc.constantFrom(...fixtures), fc.array(fc.tuple(fc.nat(), fc.nat(3), piece), { maxLength: 8 }))
  .map(([text, edits]) => edits.reduce((t, [at, cut, insert]) => t.slice(0, at % (t.length + 1)) + insert + t.slice((at % (t.length + 1)) + cut), text));

const statement = fc.oneof(randomText, mutatedFixture);

// Histories restored from old backups may hold anything in any field.
const history = fc.array(
  fc.oneof(
    fc.record({ description: fc.oneof(fc.constantFrom('Netflix.com', 'Carrefour City', 'UBER TRIP', 'Boulangerie du Port'), fc.string()), panier: fc.constantFrom('Envie', 'Besoin', 'Non catégorisé', ''), sousCategorie: fc.string({ maxLength: 3 }) }),
    fc.record({ description: fc.anything(), panier: fc.anything(), sousCategorie: fc.anything(), montant: fc.anything() }, { requiredKeys: [] }),
    fc.constantFrom(null, 42, 'text'),
  ),
  { maxLength: 12 },
) as fc.Arbitrary<Transaction[]>;

const ISO = /^\d{4}-\d{2}-\d{2}$/;

/** The reading step by step on split lines, without the reader's cursors and remembered states; null when a row's date refuses the file. */
function readByRules(text: string): ParsedStatement | null {
  const lines = text.split(/\r?\n/).filter((line) => /\S/.test(line));
  const result: ParsedStatement = { rows: [], ignored: 0, total: 0 };
  if (lines.length < 2) return result;
  const delimiter = lines[0].includes(';') && !lines[0].includes(',') ? ';' : ',';
  const header = splitCsvLine(lines[0], delimiter);
  const columns = locateColumns(header);
  for (const line of lines.slice(1)) {
    const fields = splitCsvLine(line, delimiter);
    const cell = (role: keyof typeof columns) => (columns[role] < 0 ? '' : fields[columns[role]]);
    if (fields.length < header.length) continue;
    result.total++;
    const currency = cell('devise').toUpperCase().trim();
    if (!['termine', 'completed'].includes(stripAccents(cell('etat')).toLowerCase().trim()) || !['', 'EUR'].includes(currency)) {
      result.ignored++;
      continue;
    }
    const amountOf = (role: 'montant' | 'frais' | 'solde') => parseAmount(revolutAmountCell(cell(role)));
    const difference = amountOf('montant') - amountOf('frais');
    const amount = formatTwoDecimals(Number.isFinite(difference) ? difference : 0);
    const [date, description] = [readDate(cell('dateFin').trimStart(), 'jour'), cell('description').trim()];
    if (date === null) return null;
    const balance = columns.solde < 0 ? '' : formatTwoDecimals(amountOf('solde'));
    const hash = `${date}|${amount}|${description.toLowerCase()}|${balance}`;
    result.rows.push({ date, description, montant: Number(amount), type: cell('type').trim(), hash });
  }
  return result;
}

/** The statement's rows; none when a row's date refuses it. */
function rowsOrNone(text: string): ParsedStatement['rows'] {
  try {
    return parseStatement(text).rows;
  } catch (error) {
    if (error instanceof StatementError) return [];
    throw error;
  }
}

describe('reading any statement', () => {
  it('throws nothing but the refusal of a file and keeps rows = total - ignored', () => {
    fc.assert(
      fc.property(statement, (text) => {
        let parsed;
        try {
          parsed = parseStatement(text);
        } catch (error) {
          expect(error).toBeInstanceOf(StatementError);
          return;
        }
        expect(parsed.rows.length).toBe(parsed.total - parsed.ignored);
      }),
      { numRuns: 500 },
    );
  });

  it('reads the completed euro rows of a statement and counts each other row as ignored', () => {
    // A fixture's first row (completed, in euros) again and again, each time with a state
    // (null keeps its own) and a currency drawn.
    const drawn = fc.array(fc.record({ state: fc.constantFrom(null, 'PENDING', 'REVERTED'), currency: fc.constantFrom('EUR', 'eur', '', 'USD', 'GBP') }), { maxLength: 20 });
    fc.assert(
      fc.property(fc.constantFrom(...fixtures), drawn, (fixture, rows) => {
        const [header, first] = fixture.split('\n');
        const delimiter = header.includes(';') ? ';' : ',';
        const columns = locateColumns(splitCsvLine(header, delimiter));
        const lines = rows.map(({ state, currency }, i) => {
          const cells = splitCsvLine(first, delimiter);
          cells[columns.etat] = state ?? cells[columns.etat];
          cells[columns.devise] = currency;
          cells[columns.description] = `row ${i}`;
          return cells.join(delimiter);
        });
        const kept = rows.flatMap(({ state, currency }, i) => (state === null && ['EUR', ''].includes(currency.toUpperCase()) ? [`row ${i}`] : []));
        const parsed = parseStatement([header, ...lines].join('\n'));
        expect(parsed.rows.map((row) => row.description)).toEqual(kept);
        expect([parsed.total, parsed.ignored]).toEqual([rows.length, rows.length - kept.length]);
      }),
      { numRuns: 300 },
    );
  });

  it('reads as the rules do, step by step', () => {
    fc.assert(
      fc.property(statement, (text) => {
        const expected = readByRules(text);
        if (expected === null) expect(() => parseStatement(text)).toThrow(StatementError);
        else expect(parseStatement(text)).toEqual(expected);
      }),
      { numRuns: 1000 },
    );
  });

  it('gives a preview that keeps its counts, order and period', () => {
    fc.assert(
      fc.property(statement, history, fc.boolean(), (text, transactions, importSome) => {
        const hashes = importSome ? new Set(rowsOrNone(text).filter((_, i) => i % 2 === 0).map((r) => r.hash)) : new Set<string>();
        const preview = prepareImport(text, transactions, hashes);
        const { rows, counts } = preview;
        expect(rows.length).toBe(preview.total - preview.ignored);
        expect(counts.auto + counts.suggested + counts.todo + preview.duplicates).toBe(rows.length);
        expect(rows.filter((r) => r.duplicate).length).toBe(preview.duplicates);
        for (let i = 1; i < rows.length; i++) {
          const [a, b] = [rows[i - 1], rows[i]];
          expect(STATUS_ORDER[a.status] < STATUS_ORDER[b.status] || (a.status === b.status && a.date <= b.date)).toBe(true);
        }
        const dated = rows.filter((r) => ISO.test(r.date)).map((r) => r.date);
        if (dated.length === 0) expect([preview.minDate, preview.maxDate]).toEqual(['', '']);
        else expect([preview.minDate, preview.maxDate]).toEqual([dated.reduce((m, d) => (d < m ? d : m)), dated.reduce((m, d) => (d > m ? d : m))]);
        for (const row of rows) expect(typeof row.panier === 'string' && typeof row.sousCategorie === 'string').toBe(true);
      }),
      { numRuns: 300 },
    );
  });

  it('gives each row the suggestion of its own description and its duplicate mark', () => {
    fc.assert(
      fc.property(statement, history, (text, transactions) => {
        const hashes = new Set(rowsOrNone(text).filter((_, i) => i % 3 === 0).map((r) => r.hash));
        const index = buildCategoryIndex(transactions);
        for (const row of prepareImport(text, transactions, hashes).rows) {
          const { panier, sousCategorie, status } = suggestCategory(row.description, index);
          expect([row.panier, row.sousCategorie, row.status, row.duplicate]).toEqual([panier, sousCategorie, status, hashes.has(row.hash)]);
        }
      }),
      { numRuns: 300 },
    );
  });
});
