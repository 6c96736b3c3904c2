// prepareImport of large statements against a 10,000-transaction history,
// beside papaparse reading the same text with `header: true`. Goal: at 10,000
// and at 100,000 rows, worst case (no exact match), no slower than papaparse.
// Then the OFX and QIF readers against the CSV reader on the same transactions. Goal: under 2×.
//
// Times are CPU time of the process (user + system, the garbage collector's
// threads included), not wall time: on a shared machine another process's
// work would count as ours.
//
// The two sides never run in turns within one heap: there, papaparse's
// garbage made the young-generation collections that fell within
// prepareImport promote 3-4 MB each (17-19 ms, against 2-3 ms alone), which
// doubled its time, and the app never shares its heap with papaparse. So the
// sides take turns in blocks: a full collection, a warm-up (the collection
// drops optimised code that held the other side's objects), then timed runs.
// Blocks alternate, each side first in every other round, so that the
// machine's drift weighs on both alike; a side's figure is the median of its
// timed runs. Each line comes from five fresh processes and shows the median
// of their ratios and their range: from one process to the next the engine
// compiles and sizes its heap otherwise, and that moved the 10,000-row ratio
// between 0.9 and 1.7 for the same code.
import Papa from 'papaparse';
import { execFileSync } from 'node:child_process';
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
// Not the index: it brings in the rune-based pending import, which needs the Svelte compiler.
import { NO_ANSWERS } from '../web/import/format';
import { readAnyStatement } from '../web/import/formats';
import { prepareImport } from '../web/import/preview';
import { toOfx, toQif } from './formats';
import { makeHistory, makeStatement } from './revolut';

const HISTORY = 10_000;
/** Rounds, and warm-up and timed runs of each side per round, by statement size: small ones vary more. */
const RUNS: ReadonlyMap<number, { rounds: number; warmUp: number; timed: number }> = new Map([
  [10_000, { rounds: 4, warmUp: 3, timed: 8 }],
  [100_000, { rounds: 3, warmUp: 1, timed: 3 }],
]);

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function cpuMs(run: () => void): number {
  const since = process.cpuUsage();
  run();
  const used = process.cpuUsage(since);
  return (used.user + used.system) / 1000;
}

interface Comparison {
  ours: number;
  theirs: number;
  ratio: number;
}

/** The CPU times of one block's timed runs, after a full collection and the block's warm-up. */
function block(size: number, run: () => void): number[] {
  const { warmUp, timed } = RUNS.get(size)!;
  gc!();
  for (let i = 0; i < warmUp; i++) run();
  return Array.from({ length: timed }, () => cpuMs(run));
}

function compare(size: number, [ours, theirs]: [() => void, () => void]): Comparison {
  const [oursTimes, theirsTimes]: number[][] = [[], []];
  for (let round = 0; round < RUNS.get(size)!.rounds; round++) {
    if (round % 2 === 0) oursTimes.push(...block(size, ours));
    theirsTimes.push(...block(size, theirs));
    if (round % 2 === 1) oursTimes.push(...block(size, ours));
  }
  const [oursTime, theirsTime] = [median(oursTimes), median(theirsTimes)];
  return { ours: oursTime, theirs: theirsTime, ratio: oursTime / theirsTime };
}

const ms = (value: number, width: number) => `${value.toFixed(1).padStart(width)} ms`;
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
const PROCESSES = 5;

/** One line of figures: what is timed against what, built from the same start of the generator in every process. */
interface Case {
  size: number;
  label: string;
  sides(): [ours: () => void, theirs: () => void];
}

const FORMAT_ROWS = 100_000;
const readAll = (text: string) => () => void readAnyStatement(text, NO_ANSWERS, () => {});

function importCase(size: number, label: string, known: boolean): Case {
  return {
    size,
    label,
    sides() {
      const history = makeHistory(HISTORY);
      const text = makeStatement(size, history, known);
      const imported = new Set<string>();
      // A copy each run: the learner's index is built once per list, and the
      // first import after any change to the history pays for it.
      return [() => prepareImport(text, history.slice(), imported), () => Papa.parse(text, { header: true })];
    },
  };
}

function readerCase(label: string, write: (csv: string) => string): Case {
  return {
    size: FORMAT_ROWS,
    label,
    sides() {
      const csv = makeStatement(FORMAT_ROWS, makeHistory(HISTORY), false);
      return [readAll(write(csv)), readAll(csv)];
    },
  };
}

const IMPORTS = [...RUNS.keys()].flatMap((size) => [importCase(size, 'mostly exact', true), importCase(size, 'no exact match', false)]);
const READERS = [readerCase('OFX', toOfx), readerCase('QIF', toQif)];
const CASES = [...IMPORTS, ...READERS];

/** The case's figures as the median of `PROCESSES` fresh processes, and the range of their ratios. */
function measured(index: number): Comparison & { low: number; high: number } {
  const runs: Comparison[] = [];
  for (let i = 0; i < PROCESSES; i++) {
    const args = [...process.execArgv, '--expose-gc', fileURLToPath(import.meta.url), String(index)];
    runs.push(JSON.parse(execFileSync(process.execPath, args, { encoding: 'utf8' })) as Comparison);
  }
  const ratios = runs.map((run) => run.ratio);
  return {
    ours: median(runs.map((run) => run.ours)),
    theirs: median(runs.map((run) => run.theirs)),
    ratio: median(ratios),
    low: Math.min(...ratios),
    high: Math.max(...ratios),
  };
}

const range = ({ low, high }: { low: number; high: number }) => `  (${low.toFixed(2)}–${high.toFixed(2)})`;

const child = process.argv[2];
if (child !== undefined) {
  const found = CASES[Number(child)]!;
  process.stdout.write(JSON.stringify(compare(found.size, found.sides())));
} else {
  console.log(`import: prepareImport against ${HISTORY.toLocaleString('en')} transactions (the learner's index built every run), CPU time, sides in turns of blocks in ${PROCESSES} processes`);
  console.log(`load average at start: ${load()}`);
  console.log('rows     case           runs  prepareImport  papaparse  ratio  (range)');
  IMPORTS.forEach((found, index) => {
    const figures = measured(index);
    const { rounds, timed } = RUNS.get(found.size)!;
    const runs = String(rounds * timed).padStart(4);
    console.log(`${found.size.toLocaleString('en').padEnd(9)}${found.label.padEnd(15)}${runs}${ms(figures.ours, 12)}${ms(figures.theirs, 8)}${figures.ratio.toFixed(2).padStart(7)}${range(figures)}`);
  });
  console.log(`readers: the same ${FORMAT_ROWS.toLocaleString('en')} rows, read without preview`);
  console.log('format   reader     CSV reader  ratio  (range)');
  READERS.forEach((found, index) => {
    const figures = measured(IMPORTS.length + index);
    console.log(`${found.label.padEnd(9)}${ms(figures.ours, 6)}${ms(figures.theirs, 7)}${figures.ratio.toFixed(2).padStart(7)}${range(figures)}`);
  });
  console.log(`load average at end: ${load()}`);
}
