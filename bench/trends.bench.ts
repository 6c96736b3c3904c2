// Time of every cycle's trend figures (cycleTrends) over 100,000 transactions
// spread over 60 cycles, median of several runs. Goal: under one frame (16 ms).
import { DEFAULT_CONFIG } from '../web/domain';
import { cycleTrends } from '../web/domain/trends';
import { makeTransactions, medianMs } from './transactions';

const TRANSACTIONS = 100_000;
const CYCLES = 60;
const RUNS = 25;

const transactions = makeTransactions(TRANSACTIONS, CYCLES);
const median = medianMs(RUNS, () => cycleTrends(transactions, DEFAULT_CONFIG));
console.log(
  `cycleTrends, ${TRANSACTIONS} transactions over ${CYCLES} cycles: ` +
    `median ${median.toFixed(2)} ms of ${RUNS} runs (goal < 16 ms)`,
);
