// Sync through the worker's engine and the page's mapping, in Node (indicative:
// the real window's figures come from the end-to-end harness). Medians of
// several runs: a first sync of 10,000 + 10,000 records between two devices,
// a single edit's file size and the time to apply it, and loading a kept
// document of 100,000 records.
import { performance } from 'node:perf_hooks';
import * as Y from 'yjs';
import { DEFAULT_CONFIG, type Transaction } from '../web/domain';
import { applyChanges, type DocumentParts } from '../web/sync/changes';
import { SyncEngine, type EngineEvent, type SavedState } from '../web/sync/engine';
import { FakeFolder } from '../web/sync/fake-bridge';
import { SyncedBudget } from '../web/sync/mapping';
import { makeTransactions } from './transactions';

const RUNS = 5;
const BUDGET = '11111111-2222-4333-8444-555555555555';
const A = 'aaaaaaaa-0000-4000-8000-000000000001';
const B = 'bbbbbbbb-0000-4000-8000-000000000002';

const median = (times: number[]) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
const parts = (transactions: Transaction[]): DocumentParts => ({ transactions, config: DEFAULT_CONFIG, importedHashes: [] });
const withIds = (list: Transaction[], prefix: string) => list.map((t) => ({ ...t, id: `${prefix}${t.id}`, date: `2024-0${1 + (Number(t.id) % 9)}-1${Number(t.id) % 9}` }));

function device(folder: FakeFolder) {
  const saved = new Map<string, SavedState>();
  const events: EngineEvent[] = [];
  const engine = new SyncEngine(folder.bridge(), { load: async (id) => saved.get(id), save: async (id, s) => void saved.set(id, s) }, (e) => events.push(e));
  return { engine, events, saved };
}

async function firstSync() {
  const folder = new FakeFolder();
  const one = device(folder);
  const two = device(folder);
  const mine = withIds(makeTransactions(10_000, 48), 'a');
  const theirs = withIds(makeTransactions(10_000, 48), 'b');
  await one.engine.open({ folder: '/s', device: A, budgetId: BUDGET, parts: parts(mine) });
  const start = performance.now();
  await two.engine.open({ folder: '/s', device: B, budgetId: BUDGET, parts: parts(theirs) });
  await one.engine.pull();
  const remote = (events: EngineEvent[]) => events.flatMap((e) => (e.type === 'remote' ? [e.changes] : []));
  const merged = [applyChanges(parts(mine), remote(one.events)[0]), applyChanges(parts(theirs), remote(two.events)[0])];
  const ms = performance.now() - start;
  if (merged.some((p) => p.transactions.length !== 20_000)) throw new Error('not merged');
  const bytes = [...folder.files.values()].reduce((sum, data) => sum + (data.length * 3) / 4, 0);
  return { ms, bytes, folder, one, two };
}

const first: number[] = [];
let folderBytes = 0;
for (let run = 0; run < RUNS; run += 1) {
  const result = await firstSync();
  first.push(result.ms);
  folderBytes = result.bytes;
}
console.log(`first sync, 10,000 + 10,000 records, both devices merged: ${median(first).toFixed(0)} ms (files ${(folderBytes / 1024).toFixed(0)} KiB)`);

const { folder, one, two } = await firstSync();
const editSizes: number[] = [];
const applyTimes: number[] = [];
for (let run = 0; run < 9; run += 1) {
  const before = new Set(folder.files.keys());
  one.engine.local({ put: [{ ...withIds(makeTransactions(1, 1), 'a')[0], montant: -run - 1 }], remove: [] });
  await one.engine.flush();
  const added = [...folder.files.keys()].filter((k) => !before.has(k));
  editSizes.push(added.reduce((sum, k) => sum + (folder.files.get(k)!.length * 3) / 4, 0));
  const start = performance.now();
  await two.engine.pull();
  applyTimes.push(performance.now() - start);
}
console.log(`single edit: file ${median(editSizes).toFixed(0)} B, read and applied on the other in ${median(applyTimes).toFixed(1)} ms`);

const big = new SyncedBudget();
big.writeLocal({ put: withIds(makeTransactions(100_000, 120), 'c'), remove: [], config: DEFAULT_CONFIG });
const state = Y.encodeStateAsUpdate(big.doc);
const loads: number[] = [];
const reads: number[] = [];
for (let run = 0; run < RUNS; run += 1) {
  const start = performance.now();
  const doc = new Y.Doc();
  Y.applyUpdate(doc, state);
  const loaded = new SyncedBudget(doc);
  loads.push(performance.now() - start);
  const read = performance.now();
  if (loaded.parts().transactions.length !== 100_000) throw new Error('not loaded');
  reads.push(performance.now() - read);
}
console.log(`100,000 records: kept state ${(state.length / 1024 / 1024).toFixed(1)} MiB, loaded in ${median(loads).toFixed(0)} ms, read back as records in ${median(reads).toFixed(0)} ms`);
