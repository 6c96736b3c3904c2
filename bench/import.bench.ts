// prepareImport of large statements against a 10,000-transaction history,
// beside papaparse reading the same text with `header: true`. Median of
// several runs, after warm-up runs of both. Goal: 100,000 rows, worst case, no slower than papaparse.
// Then the OFX and QIF readers against the CSV reader on the same transactions. Goal: under 2×.
import Papa from 'papaparse';
import { loadavg } from 'node:os';
import { performance } from 'node:perf_hooks';
// Not the index: it brings in the rune-based pending import, which needs the Svelte compiler.
import { NO_ANSWERS } from '../web/import/format';
import { readAnyStatement } from '../web/import/formats';
import { prepareImport } from '../web/import/preview';
import { toOfx, toQif } from './formats';
import { makeHistory, makeStatement } from './revolut';

const HISTORY = 10_000;
const RUNS = 7;
const WARM_UP = 2;

const median = (times: number[]) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];

function timed(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

// The two are timed in turn, so that load from other processes weighs on both alike.
function compare(ours: () => void, theirs: () => void): [number, number] {
  // Untimed first runs, so that neither side is measured while it is compiled.
  for (let i = 0; i < WARM_UP; i++) {
    ours();
    theirs();
  }
  const times: [number[], number[]] = [[], []];
  for (let i = 0; i < RUNS; i++) {
    times[0].push(timed(ours));
    times[1].push(timed(theirs));
  }
  return [median(times[0]), median(times[1])];
}

const history = makeHistory(HISTORY);
console.log(`import: prepareImport against ${HISTORY.toLocaleString('en')} transactions, median of ${RUNS} runs after ${WARM_UP} warm-up runs`);
console.log(`load average at start: ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
console.log('rows     case           prepareImport  papaparse  ratio');
for (const size of [10_000, 100_000]) {
  for (const [label, known] of [['mostly exact', true], ['no exact match', false]] as const) {
    const text = makeStatement(size, history, known);
    const imported = new Set<string>();
    const [ours, papa] = compare(() => prepareImport(text, history, imported), () => Papa.parse(text, { header: true }));
    console.log(
      `${size.toLocaleString('en').padEnd(9)}${label.padEnd(15)}${ours.toFixed(1).padStart(10)} ms${papa.toFixed(1).padStart(9)} ms${(ours / papa).toFixed(2).padStart(7)}`,
    );
  }
}
const FORMAT_ROWS = 100_000;
const csv = makeStatement(FORMAT_ROWS, history, false);
const readAll = (text: string) => () => void readAnyStatement(text, NO_ANSWERS, () => {});
console.log(`readers: the same ${FORMAT_ROWS.toLocaleString('en')} rows, read without preview`);
console.log('format   reader     CSV reader  ratio');
for (const [label, text] of [['OFX', toOfx(csv)], ['QIF', toQif(csv)]] as const) {
  const [theirs, ours] = compare(readAll(text), readAll(csv));
  console.log(`${label.padEnd(9)}${theirs.toFixed(1).padStart(6)} ms${ours.toFixed(1).padStart(9)} ms${(theirs / ours).toFixed(2).padStart(7)}`);
}
console.log(`load average at end: ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
