import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG, type Transaction } from '../domain';
import { DeltaDecoder, DeltaEncoder } from './document-delta';
import type { BudgetDocument } from './document';

const record = (description: string): Transaction =>
  ({ id: description, date: '2025-03-01', cycle: '2025 mars', description, montant: -1, panier: 'Envie', sousCategorie: 'Autre' });
const a = record('a'), b = record('b'), c = record('c');
const many = Array.from({ length: 600 }, (_, i) => record(`r${i}`));
const config = { ...DEFAULT_CONFIG };
const hashes: string[] = [];
const doc = (transactions: Transaction[], over: Partial<BudgetDocument> = {}): BudgetDocument =>
  ({ version: 1, transactions, config, importedHashes: hashes, ...over });

describe('document delta', () => {
  // Each case is a run of saves as the store makes them; the worker must rebuild each document exactly.
  it.each([
    ['an added record', [doc([a]), doc([b, a])]],
    ['a removed record brought back by undo', [doc([a, b]), doc([b]), doc([a, b])]],
    ['the same record twice in the list', [doc([a, a, b])]],
    ['an edit, as a new object for the same id', [doc([a, b]), doc([{ ...a, montant: -5 }, b])]],
    ['new config and hashes, then the same again', [doc([a], { config: { ...config, jourDebutCycle: 5 } }), doc([a], { importedHashes: ['h'] }), doc([c])]],
    ['an emptied list', [doc([a, b, c]), doc([])]],
    ['a record gone for two saves, then back', [doc([a, b]), doc([b]), doc([c, b]), doc([a, c, b])]],
    ['most records removed, so both sides forget them, then one back', [doc(many), doc([a]), doc([many[5]!, a])]],
  ])('%s', (_name, saves) => {
    const encoder = new DeltaEncoder(), decoder = new DeltaDecoder();
    for (const save of saves) {
      // A message is a structured clone: nothing but what it carries reaches the worker.
      expect(decoder.decode(structuredClone(encoder.encode(save)))).toEqual(save);
    }
  });

  it('sends only the records the worker does not hold, even one left out of the last message', () => {
    const encoder = new DeltaEncoder();
    encoder.encode(doc([a, b]));
    encoder.encode(doc([b]));
    const delta = encoder.encode(doc([c, a, b]));
    expect(delta.fresh.map(([, r]) => r)).toEqual([c]);
    expect(delta.config).toBeUndefined();
    expect(delta.importedHashes).toBeUndefined();
  });

  it('has the worker forget what it held before, when the page starts afresh after a failure', () => {
    const decoder = new DeltaDecoder();
    decoder.decode(structuredClone(new DeltaEncoder().encode(doc([a, b]))));
    const encoder = new DeltaEncoder();
    const first = encoder.encode(doc([c]));
    expect(first.prune).toBe(true);
    expect(decoder.decode(structuredClone(first))).toEqual(doc([c]));
    // Number 1 was b's in the worker's former numbering: it must not come back as c's neighbour.
    expect(() => decoder.decode({ version: 1, order: [0, 1], fresh: [], config })).toThrow('opération 1 inconnue');
  });

  it('refuses a message that names a record it never got, rather than write a document without it', () => {
    const decoder = new DeltaDecoder();
    expect(() => decoder.decode({ version: 1, order: [0], fresh: [], config })).toThrow('opération 0 inconnue');
  });
});

describe('document delta of a large list', () => {
  it('numbers it in steps that pause, and the worker rebuilds it as from one step', () => {
    const large = doc(Array.from({ length: 5000 }, (_, i) => record(`l${i}`)));
    const encoder = new DeltaEncoder();
    const steps = encoder.encoding(large);
    let pauses = 0;
    let step = steps.next();
    for (; !step.done; step = steps.next()) pauses++;
    // Numbered, then kept as the only records known: each a pass with its pauses.
    expect(pauses).toBe(4);
    expect(new DeltaDecoder().decode(structuredClone(step.value))).toEqual(large);
    expect(encoder.encode(doc([a, ...large.transactions])).fresh.map(([, r]) => r)).toEqual([a]);
  });
});

describe('document delta after the worker read the document', () => {
  it('numbers the read records by place on both sides, so a first save sends only what is new', () => {
    const read = doc([a, b]);
    const encoder = new DeltaEncoder(), decoder = new DeltaDecoder();
    // Each side holds its own copy of what the database gave.
    decoder.seed(structuredClone(read));
    encoder.seed(read);
    const next = doc([c, a, b]);
    const delta = encoder.encode(next);
    expect(delta.fresh.map(([, r]) => r)).toEqual([c]);
    expect(decoder.decode(structuredClone(delta))).toEqual(next);
  });

  it('keeps places of odd entries the page drops, so later numbers still agree', () => {
    const stored = { ...doc([]), transactions: [a, 7, b] as unknown as Transaction[] };
    const encoder = new DeltaEncoder(), decoder = new DeltaDecoder();
    decoder.seed(structuredClone(stored));
    encoder.seed(stored);
    const first = encoder.encode(doc([b, a]));
    expect(first.fresh).toEqual([]);
    expect(decoder.decode(structuredClone(first))).toEqual(doc([b, a]));
    expect(decoder.decode(structuredClone(encoder.encode(doc([c, b, a]))))).toEqual(doc([c, b, a]));
  });
});
