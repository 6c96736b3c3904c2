// prepareImport of large statements against a 10,000-transaction history,
// beside papaparse reading the same text with `header: true`. Goal: at 10,000
// and at 100,000 rows, worst case (no exact match), no slower than papaparse.
// Then the OFX and QIF readers against the CSV reader on the same transactions. Goal: under 2×.
//
// Times are CPU time of this process (user + system, the garbage collector's
// threads included), not wall time: on a shared machine another process's
// work would count as ours. Each side is warmed up, then the two are timed in
// pairs, each first in every other pair, so that load and what one side
// leaves for the garbage collector weigh on both alike. The ratio is the
// median of the pairs' ratios: a pair's two runs see the same load.
import Papa from 'papaparse';
import { loadavg } from 'node:os';
// Not the index: it brings in the rune-based pending import, which needs the Svelte compiler.
import { NO_ANSWERS } from '../web/import/format';
import { readAnyStatement } from '../web/import/formats';
import { prepareImport } from '../web/import/preview';
import { toOfx, toQif } from './formats';
import { makeHistory, makeStatement } from './revolut';

const HISTORY = 10_000;
/** Warm-up and timed runs of each side by statement size: small ones vary more. */
const RUNS: ReadonlyMap<number, { warmUp: number; timed: number }> = new Map([
  [10_000, { warmUp: 10, timed: 31 }],
  [100_000, { warmUp: 2, timed: 9 }],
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

function compare(size: number, ours: () => void, theirs: () => void): Comparison {
  const { warmUp, timed } = RUNS.get(size)!;
  for (let i = 0; i < warmUp; i++) {
    ours();
    theirs();
  }
  const times: [number, number][] = [];
  for (let i = 0; i < timed; i++) {
    if (i % 2 === 0) {
      const first = cpuMs(ours);
      times.push([first, cpuMs(theirs)]);
    } else {
      const first = cpuMs(theirs);
      times.push([cpuMs(ours), first]);
    }
  }
  return {
    ours: median(times.map(([a]) => a)),
    theirs: median(times.map(([, b]) => b)),
    ratio: median(times.map(([a, b]) => a / b)),
  };
}

const ms = (value: number, width: number) => `${value.toFixed(1).padStart(width)} ms`;
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');

const history = makeHistory(HISTORY);
console.log(`import: prepareImport against ${HISTORY.toLocaleString('en')} transactions, CPU time, medians`);
console.log(`load average at start: ${load()}`);
console.log('rows     case           runs  prepareImport  papaparse  ratio');
for (const size of RUNS.keys()) {
  for (const [label, known] of [['mostly exact', true], ['no exact match', false]] as const) {
    const text = makeStatement(size, history, known);
    const imported = new Set<string>();
    const { ours, theirs, ratio } = compare(size, () => prepareImport(text, history, imported), () => Papa.parse(text, { header: true }));
    const runs = String(RUNS.get(size)!.timed).padStart(4);
    console.log(`${size.toLocaleString('en').padEnd(9)}${label.padEnd(15)}${runs}${ms(ours, 12)}${ms(theirs, 8)}${ratio.toFixed(2).padStart(7)}`);
  }
}
const FORMAT_ROWS = 100_000;
const csv = makeStatement(FORMAT_ROWS, history, false);
const readAll = (text: string) => () => void readAnyStatement(text, NO_ANSWERS, () => {});
console.log(`readers: the same ${FORMAT_ROWS.toLocaleString('en')} rows, read without preview`);
console.log('format   reader     CSV reader  ratio');
for (const [label, text] of [['OFX', toOfx(csv)], ['QIF', toQif(csv)]] as const) {
  const { ours, theirs, ratio } = compare(FORMAT_ROWS, readAll(text), readAll(csv));
  console.log(`${label.padEnd(9)}${ms(ours, 6)}${ms(theirs, 7)}${ratio.toFixed(2).padStart(7)}`);
}
console.log(`load average at end: ${load()}`);
