// Damaged and wrong-shaped backups restored into a BudgetStore: either a clear
// error with the store untouched and no save, or accepted, exported back as it
// was read (a start day outside 1–28 dropped and reported), and every
// function of the restored state returns.
//   npx tsx bench/backup.fuzz.ts [inputs = 10000] [seed = 1]
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { createServer } from 'vite';
import { DEFAULT_CONFIG, cycleStartDay, isRecord, listCycles, relabelCycles, summarizeCycle, type Transaction } from '../web/domain';
import { buildCategoryIndex } from '../web/import/learner';
import { prepareImport } from '../web/import/preview';
import { serializeDocument } from '../web/store/backup';
import { transactionsToCsv } from '../web/store/csv-export';
import { Random, mutate, report } from './fuzz-input';
import { makeHistory } from './revolut';

const INPUTS = Number(process.argv[2] ?? 10_000);
const SEED = Number(process.argv[3] ?? 1);
const random = new Random(SEED);
const FRENCH_ERRORS = ['Format JSON invalide : « transactions » manquant.', 'Format JSON invalide : imbrication trop profonde.'];

// The store is a Svelte rune module: Vite compiles it as the page's build does.
const vite = await createServer({
  configFile: 'vite.config.ts',
  root: process.cwd(),
  appType: 'custom',
  logLevel: 'error',
  server: { middlewareMode: true, hmr: false, ws: false },
});
const { platform } = await vite.ssrLoadModule('/web/platform.ts');
const { BudgetStore } = await vite.ssrLoadModule('/web/store/store.svelte.ts');

// Saves are only counted: a rejected backup must not schedule one.
let scheduledSaves = 0;
platform.setTimeout = () => ++scheduledSaves;
platform.clearTimeout = () => {};
const store = new BudgetStore(
  { load: async () => undefined, save: async () => {} },
  { keepDocument: async () => {}, list: async () => [], read: async () => '' },
);

const FIELDS = ['id', 'date', 'cycle', 'description', 'montant', 'panier', 'sousCategorie'];
const ODD_KEYS = ['__proto__', 'toString', 'valueOf', 'constructor', 'hasOwnProperty', 'then', 'length', ''];
const deep = (depth: number) => '['.repeat(depth) + ']'.repeat(depth);
const ODD_VALUES: readonly unknown[] = [
  null, true, false, 0, -0, -12.5, 1e308, -1e-300, '12,50', '-12.5', '', ' ', '\u0000\ud800\u202f',
  '2024 mars', '2024-03-15', '2024-3-5', 'Besoin', 'Hors budget', 'Utilisation épargne', 'Non catégorisé', [], [1, 'a', null],
  {}, { a: { b: { c: [] } } }, { toString: 1 }, { valueOf: 'x' }, { toString: 'x', valueOf: 'y' }, JSON.parse('{"__proto__":{"cycle":"2024 mars"}}'),
  JSON.parse(deep(900)),
  'DEEPER',
];
const HUGE = 'x'.repeat(1_000_000);
const HASHES: readonly unknown[] = ['2024-03-15|-12.50|boulangerie du port|84.20', '', 7, null, {}, ['x']];

const history = makeHistory(60).map((t, i) => ({ ...t, date: `2024-0${1 + (i % 9)}-${10 + (i % 18)}`, cycle: `2024 ${['janvier', 'mars', 'juin'][i % 3]}` }));
const FIXTURE = readFileSync(new URL('../web/import/fixtures/account-statement_en.csv', import.meta.url), 'utf8');
const baseTexts = [
  serializeDocument({ version: 1, transactions: [], config: structuredClone(DEFAULT_CONFIG), importedHashes: [] }),
  serializeDocument({ version: 1, transactions: history.slice(0, 20), config: structuredClone(DEFAULT_CONFIG), importedHashes: ['a|1.00|b|'] }),
  JSON.stringify({ transactions: history }),
];

/** A record with fields removed, retyped or added, in any order. */
function oddRecord(): unknown {
  if (random.chance(0.1)) return random.pick(ODD_VALUES);
  const record: Record<string, unknown> = { ...random.pick(history) };
  const edits = random.below(4);
  for (let i = 0; i < edits; i++) {
    const key = random.chance(0.8) ? random.pick(FIELDS) : random.pick(ODD_KEYS);
    if (random.chance(0.2)) delete record[key];
    else if (random.chance(0.005)) record[key] = HUGE;
    else Object.defineProperty(record, key, { value: random.pick(ODD_VALUES), enumerable: true, writable: true, configurable: true });
  }
  return record;
}

/** A backup with wrong-shaped records, configuration, hashes or top level. */
function oddDocument(): string {
  const document: Record<string, unknown> = {
    version: random.pick([1, '1', null, 2.5]),
    transactions: Array.from({ length: random.below(30) }, oddRecord),
    config: random.chance(0.7) ? structuredClone(DEFAULT_CONFIG) : random.pick([null, { cibles: random.pick(ODD_VALUES) }, ...ODD_VALUES]),
    importedHashes: random.chance(0.8) ? Array.from({ length: random.below(5) }, () => random.pick(HASHES)) : random.pick(ODD_VALUES),
  };
  if (isRecord(document.config) && random.chance(0.3)) {
    (document.config as Record<string, unknown>).jourDebutCycle = random.pick([1, 15, 27, 28, 0, 29, 12.5, ...ODD_VALUES]);
  }
  if (random.chance(0.05)) document.transactions = random.pick(ODD_VALUES);
  if (random.chance(0.05)) delete document[random.pick(Object.keys(document))];
  const text = random.chance(0.03) ? JSON.stringify(random.pick(ODD_VALUES)) : JSON.stringify(document, null, random.pick([0, 2]));
  // Too deep for JSON.stringify itself: written in afterwards.
  return text.replaceAll('"DEEPER"', deep(5_000));
}

const JSON_PIECES = ['{', '}', '[', ']', ',', ':', '"', '\\', '\\u00e9', '\\ud800', 'null', 'true', '-0', '1e999', ' ', '\n', '\ufeff', '"transactions"', '/*', 'é'];

function backupText(): string {
  if (random.chance(0.6)) return oddDocument();
  let text = random.chance(0.5) ? random.pick(baseTexts) : oddDocument();
  const edits = 1 + random.below(4);
  for (let i = 0; i < edits; i++) text = mutate(random, text, JSON_PIECES, baseTexts);
  return text;
}

/** The JSON reader's own message for the text; undefined when it reads. */
function readerError(text: string): string | undefined {
  try {
    JSON.parse(text);
    return undefined;
  } catch (error) {
    return String(error);
  }
}

let accepted = 0;

/** What the export must hold after a restore: the records as read, in their order. */
function expectedTransactions(text: string): string {
  return JSON.stringify((JSON.parse(text).transactions as unknown[]).filter(isRecord));
}

/** Whether the restore must say that the text's start day was replaced by 27. */
function startDayRefused(text: string): boolean {
  const config = JSON.parse(text).config;
  return isRecord(config) && Object.hasOwn(config, 'jourDebutCycle') && config.jourDebutCycle !== cycleStartDay(config);
}

/** Relabelling keeps every record, and changes nothing but labels. */
function relabelSound(transactions: readonly Transaction[]): boolean {
  const relabelled = relabelCycles(transactions, 1 + random.below(28));
  const withoutCycle = (t: Transaction) => JSON.stringify({ ...t, cycle: undefined });
  return relabelled.length === transactions.length &&
    relabelled.every((t, i) => t === transactions[i] || withoutCycle(t) === withoutCycle(transactions[i]));
}

/** Every function of the restored state, as the views call them. */
function useRestoredState(): void {
  const transactions: Transaction[] = [...store.transactions];
  if (!relabelSound(transactions)) throw new Error('relabelling changed more than labels');
  for (const cycle of ['', ...listCycles(transactions).slice(0, 4)]) summarizeCycle(transactions, cycle, store.config);
  buildCategoryIndex(transactions);
  prepareImport(FIXTURE, transactions, store.importedSet);
  transactionsToCsv(transactions);
}

/** What went wrong with one text; undefined when its outcome is sound. */
function restore(text: string): string | undefined {
  const before = store.exportJSON();
  const saves = scheduledSaves;
  let report;
  try {
    report = store.importJSON(text);
  } catch (error) {
    const reader = readerError(text);
    const expected = reader === undefined ? FRENCH_ERRORS.includes((error as Error).message) : String(error) === reader;
    if (!expected) return `rejected with ${String(error)}`;
    if (store.exportJSON() !== before || scheduledSaves !== saves) return 'rejected but the store changed';
    return undefined;
  }
  accepted++;
  try {
    useRestoredState();
    const exported = JSON.parse(serializeDocument(store.document()));
    if (JSON.stringify(exported.transactions) !== expectedTransactions(text)) return 'the export differs from the records read';
    if (report.startDayReset !== startDayRefused(text)) return 'the restore misreported its start day';
  } catch (error) {
    return `accepted, then threw ${String(error)}`;
  }
  return undefined;
}

const failures: string[] = [];
const start = performance.now();
for (let i = 0; i < INPUTS; i++) {
  const text = backupText();
  const failure = restore(text);
  if (failure) failures.push(`#${i}: ${failure}: ${JSON.stringify(text.slice(0, 300))}`);
}
report(`backup fuzz (seed ${SEED})`, INPUTS, failures.length, performance.now() - start);
console.log(`accepted ${accepted.toLocaleString('en')}, rejected ${(INPUTS - accepted).toLocaleString('en')}`);
for (const failure of failures.slice(0, 10)) console.log(failure);
await vite.close();
