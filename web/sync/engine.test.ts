import * as Y from 'yjs';
import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG, type Transaction } from '../domain';
import type { DocumentParts } from './changes';
import { COMPACT_AFTER, OTHER_BUDGET, SyncEngine, WRONG_PASSPHRASE, type EngineEvent, type SavedState } from './engine';
import { updateName } from './bridge';
import { seal } from './envelope';
import { DEFAULT_FOLDER, FakeFolder } from './fake-bridge';

const A = 'aaaaaaaa-0000-4000-8000-000000000001';
const B = 'bbbbbbbb-0000-4000-8000-000000000002';
const C = 'cccccccc-0000-4000-8000-000000000003';
const BUDGET = '11111111-2222-4333-8444-555555555555';

const record = (id: string, extra: Partial<Transaction> = {}): Transaction => ({
  id, date: '2024-03-01', cycle: '2024 mars', description: id, montant: -10, panier: 'Besoin', sousCategorie: 'Autre', ...extra,
});
const parts = (transactions: Transaction[], idBudgetSync?: string): DocumentParts => ({
  transactions, config: idBudgetSync ? { ...DEFAULT_CONFIG, idBudgetSync } : DEFAULT_CONFIG, importedHashes: [],
});

class MemoryStates {
  readonly saved = new Map<string, SavedState>();
  async load(id: string) {
    return this.saved.get(id);
  }
  async save(id: string, state: SavedState) {
    this.saved.set(id, state);
  }
}

function device(folder: FakeFolder, states = new MemoryStates()) {
  const events: EngineEvent[] = [];
  const engine = new SyncEngine(folder.bridge(), states, (event) => events.push(event));
  const remote = () => events.flatMap((e) => (e.type === 'remote' ? [e] : []));
  const status = () => events.filter((e) => e.type === 'status').at(-1) as Extract<EngineEvent, { type: 'status' }> | undefined;
  return { engine, events, remote, status, states };
}

const open = (d: Device, doc: DocumentParts, extra: { passphrase?: string } = {}) =>
  d.engine.open({ folder: DEFAULT_FOLDER, device: d.id, parts: doc, budgetId: doc.config.idBudgetSync, ...extra });

type Device = ReturnType<typeof named>;

function named(folder: FakeFolder, id: string, states?: MemoryStates) {
  return { ...device(folder, states), id };
}

describe('joining', () => {
  it.each<[string, string[], string | undefined, 'new' | 'adopt' | 'refused']>([
    ['no id, empty folder', [], undefined, 'new'],
    ['no id, one budget', [BUDGET], undefined, 'adopt'],
    ['no id, two budgets', [BUDGET, C], undefined, 'refused'],
    ['its id, folder with it', [BUDGET, C], BUDGET, 'adopt'],
    ['its id, empty folder', [], BUDGET, 'adopt'],
    ['its id, folder with another only', [C], BUDGET, 'refused'],
  ])('%s', async (_name, budgets, own, outcome) => {
    const folder = new FakeFolder();
    for (const budget of budgets) folder.files.set(`${budget}/${B}/000000000001.update`, new Uint8Array());
    const result = await open(named(folder, A), parts([record('a')], own));
    if (outcome === 'refused') expect(result).toEqual({ ok: false, message: OTHER_BUDGET });
    else if (outcome === 'adopt') expect(result).toMatchObject({ ok: true, budgetId: BUDGET });
    else expect(result).toMatchObject({ ok: true, budgetId: expect.not.stringMatching(BUDGET) });
    const written = [...folder.files.keys()].filter((path) => path.includes(`/${A}/`));
    expect(written).toHaveLength(outcome === 'refused' ? 0 : 1);
  });
});

describe('two devices', () => {
  async function joined() {
    const folder = new FakeFolder();
    const one = named(folder, A);
    const two = named(folder, B);
    await open(one, parts([record('a'), record('b')], BUDGET));
    await open(two, parts([record('c')], BUDGET));
    await one.engine.pull();
    return { folder, one, two };
  }

  it('each gets the other’s records', async () => {
    const { one, two } = await joined();
    expect(two.remote()[0].changes.put.map((t) => t.id).sort()).toEqual(['a', 'b']);
    expect(one.remote()[0].changes.put.map((t) => t.id)).toEqual(['c']);
  });

  it('an edit travels as one small file and nothing else is sent back', async () => {
    const { folder, one, two } = await joined();
    one.engine.local({ put: [record('a', { montant: -42 })], remove: [] });
    await one.engine.flush();
    const before = two.remote().length;
    await two.engine.pull();
    expect(two.remote().slice(before)).toEqual([{ type: 'remote', changes: { put: [record('a', { montant: -42 })], remove: [] }, concurrent: [] }]);
    expect(Math.max(...[...folder.files.values()].slice(-1).map((data) => data.length))).toBeLessThan(300);
  });

  it('a damaged file is skipped and reported, the others still apply', async () => {
    const { folder, one, two } = await joined();
    folder.files.set(`${BUDGET}/${A}/000000000050.update`, new TextEncoder().encode('TBSY garbage'));
    one.engine.local({ put: [record('d')], remove: [] });
    await one.engine.flush();
    await two.engine.pull();
    expect(two.remote().at(-1)!.changes.put.map((t) => t.id)).toEqual(['d']);
    expect(two.status()!.skipped).toEqual([{ device: A, name: '000000000050.update', reason: 'fichier tronqué' }]);
    expect(two.status()!.error).toBeNull();
  });

  it('a file the host failed to read is read again on the next pull', async () => {
    const { folder, one, two } = await joined();
    one.engine.local({ put: [record('f')], remove: [] });
    await one.engine.flush();
    folder.failReads = { error: 'io', message: 'Input/output error' };
    await two.engine.pull();
    expect(two.status()!).toMatchObject({ skipped: [], error: 'Erreur du dossier de synchronisation (Input/output error).' });
    folder.failReads = null;
    await two.engine.pull();
    expect(two.remote().at(-1)!.changes.put.map((t) => t.id)).toEqual(['f']);
    expect(two.status()!.error).toBeNull();
  });

  it('own files past the limit become one snapshot, and a newcomer still gets everything', async () => {
    const { folder, one } = await joined();
    for (let i = 0; i <= COMPACT_AFTER; i += 1) {
      one.engine.local({ put: [record(`n${i}`)], remove: [] });
      await one.engine.flush();
    }
    const own = [...folder.files.keys()].filter((path) => path.includes(`/${A}/`));
    expect(own.length).toBeLessThan(3);
    const three = named(folder, C);
    await open(three, parts([], BUDGET));
    const ids = three.remote().flatMap((e) => e.changes.put.map((t) => t.id));
    expect(ids).toEqual(expect.arrayContaining(['a', 'b', 'c', 'n0', `n${COMPACT_AFTER}`]));
  });

  it('a failed write is reported, kept, and written on the next attempt', async () => {
    const { folder, one, two } = await joined();
    folder.failWrites = { error: 'read-only', message: 'Dossier en lecture seule' };
    one.engine.local({ put: [record('e')], remove: [] });
    await one.engine.flush();
    expect(one.status()!.error).toBe('Le dossier de synchronisation est en lecture seule : les modifications restent sur cet appareil.');
    folder.failWrites = null;
    await one.engine.flush();
    await two.engine.pull();
    expect(two.remote().at(-1)!.changes.put.map((t) => t.id)).toEqual(['e']);
  });
});

/** A peer's update holding record 'p' and what `poison` adds in the same transaction. */
function forged(poison: (doc: Y.Doc) => void): Uint8Array {
  const doc = new Y.Doc();
  doc.transact(() => {
    doc.getMap('transactions').set('p', new Y.Map(Object.entries(record('p'))));
    poison(doc);
  });
  return Y.encodeStateAsUpdate(doc);
}

describe('a peer’s file that is no budget', () => {
  const entry = (key: string, fields: [string, unknown][]) => (doc: Y.Doc) => doc.getMap('transactions').set(key, new Y.Map(fields));
  it.each<[string, () => Uint8Array, string]>([
    ['a number in place of a record', () => forged((doc) => doc.getMap('transactions').set('bad', 42)), 'contient des entrées non valables'],
    ['a record without an id', () => forged(entry('x', [['montant', -1]])), 'contient des entrées non valables'],
    ['a record under another’s id', () => forged(entry('x', [['id', 'y']])), 'contient des entrées non valables'],
    ['a field holding a Yjs text', () => forged(entry('x', [['id', 'x'], ['description', new Y.Text('t')]])), 'contient des entrées non valables'],
    ['a field holding bytes', () => forged(entry('x', [['id', 'x'], ['montant', new Uint8Array(2)]])), 'contient des entrées non valables'],
    ['a config key holding a map', () => forged((doc) => doc.getMap('config').set('nouvelle', new Y.Map())), 'contient des entrées non valables'],
    ['an update cut inside its deletions, after its records', () => {
      const doc = new Y.Doc();
      doc.getMap('transactions').set('p', new Y.Map(Object.entries(record('p'))));
      doc.getMap('transactions').set('q', new Y.Map([['id', 'q']]));
      doc.getMap('transactions').delete('q');
      const whole = Y.encodeStateAsUpdate(doc);
      return whole.subarray(0, whole.length - 1);
    }, 'contenu endommagé'],
  ])('%s: refused whole and listed, the others’ files still apply, and a later start works', async (_name, update, reason) => {
    const folder = new FakeFolder();
    const states = new MemoryStates();
    const one = named(folder, A);
    const two = named(folder, B, states);
    await open(one, parts([record('a')], BUDGET));
    await open(two, parts([record('b')], BUDGET));
    folder.files.set(`${BUDGET}/${C}/000000000001.update`, await seal(update(), BUDGET, null));
    one.engine.local({ put: [record('d')], remove: [] });
    await one.engine.flush();
    await two.engine.pull();
    const received = two.remote().flatMap((e) => e.changes.put.map((t) => t.id));
    expect(received.sort()).toEqual(['a', 'd']);
    expect(two.status()!).toMatchObject({ skipped: [{ device: C, name: '000000000001.update', reason }], error: null });
    await two.engine.close();
    const again = named(folder, B, states);
    expect(await open(again, parts([record('b')], BUDGET))).toMatchObject({ ok: true });
    expect(again.remote()[0].changes.put.map((t) => t.id).sort()).toEqual(['a', 'd']);
  });

  it('mutated updates never break a pull: each applies whole or not at all, and the kept state opens', async () => {
    const folder = new FakeFolder();
    const states = new MemoryStates();
    const one = named(folder, A, states);
    await open(one, parts([record('a')], BUDGET));
    // Each with records of its own, so that a part of one applied shows.
    const valid = (i: number) =>
      forged((doc) => {
        doc.getMap('transactions').set(`p${i}`, new Y.Map(Object.entries(record(`p${i}`))));
        doc.getMap('transactions').set(`q${i}`, new Y.Map(Object.entries(record(`q${i}`))));
        doc.getMap('transactions').delete(`q${i}`);
        doc.getMap('config').set('jourDebutCycle', i);
        doc.getMap('hashes').set(`h${i}`, true);
      });
    let seed = 7;
    const random = () => (seed = (seed * 48271) % 2147483647) / 2147483647;
    const mutations = [
      (u: Uint8Array) => u.map((byte) => (random() < 0.03 ? Math.floor(random() * 256) : byte)),
      (u: Uint8Array) => u.subarray(0, Math.floor(random() * u.length)),
    ];
    for (let i = 1; i <= 200; i += 1) {
      const name = updateName(i);
      const before = JSON.stringify(one.engine.budget!.parts());
      folder.files.set(`${BUDGET}/${C}/${name}`, await seal(mutations[i % 2](valid(i)), BUDGET, null));
      await one.engine.pull();
      if (one.status()!.skipped.some((file) => file.name === name)) expect(JSON.stringify(one.engine.budget!.parts())).toBe(before);
    }
    await one.engine.close();
    expect(await open(named(folder, A, states), parts([record('a')], BUDGET))).toMatchObject({ ok: true });
  });

  it('a document a poisoned file reached before still opens, its records without the bad entries', async () => {
    const folder = new FakeFolder();
    const states = new MemoryStates();
    const doc = new Y.Doc();
    doc.getMap('transactions').set('p', new Y.Map(Object.entries(record('p'))));
    doc.getMap('transactions').set('bad', 42);
    states.saved.set(BUDGET, { update: Y.encodeStateAsUpdate(doc), sequence: 0, applied: {}, ownClients: [], key: null });
    const one = named(folder, A, states);
    expect(await open(one, parts([], BUDGET))).toMatchObject({ ok: true });
    expect(one.remote()[0].changes.put).toEqual([record('p')]);
  });
});

describe('this device’s file names', () => {
  const own = (name: string) => `${BUDGET}/${A}/${name}`;
  it.each<[string, (folder: FakeFolder, kept: SavedState) => void]>([
    ['a peer dropped the layout’s last name in its folder', (folder) => folder.files.set(own('999999999999999.update'), new Uint8Array())],
    ['its kept sequence is at the layout’s bound', (_folder, kept) => (kept.sequence = 999_999_999_999_999)],
    ['a directory stands at its next name', (folder) => folder.directories.add(own('000000000002.update'))],
    ['its state was kept before its last files were written', (folder) => folder.files.set(own('000000000002.update'), new Uint8Array([1]))],
  ])('%s: its changes still reach the others, and no file is written over', async (_name, plant) => {
    const folder = new FakeFolder();
    const states = new MemoryStates();
    const first = named(folder, A, states);
    await open(first, parts([record('a')], BUDGET));
    await first.engine.close();
    plant(folder, states.saved.get(BUDGET)!);
    const planted = new Map(folder.files);
    const again = named(folder, A, states);
    await open(again, parts([record('a'), record('n')], BUDGET));
    await again.engine.flush();
    again.engine.local({ put: [record('m')], remove: [] });
    await again.engine.flush();
    const peer = named(folder, B);
    await open(peer, parts([], BUDGET));
    expect(peer.remote()[0].changes.put.map((t) => t.id).sort()).toEqual(['a', 'm', 'n']);
    for (const [path, data] of planted) expect(folder.files.get(path)).toBe(data);
  });
});

// Each key costs 600,000 PBKDF2 rounds, on purpose.
describe('passphrase', { timeout: 30_000 }, () => {
  it('a device with another passphrase, or none, joins nothing, writes nothing, and says so', async () => {
    const folder = new FakeFolder();
    const one = named(folder, A);
    await open(one, parts([record('a')], BUDGET), { passphrase: 'juste' });
    const two = named(folder, B);
    expect(await open(two, parts([record('b')], BUDGET), { passphrase: 'fausse' })).toEqual({ ok: false, message: WRONG_PASSPHRASE });
    expect(await open(two, parts([record('b')], BUDGET))).toEqual({ ok: false, message: WRONG_PASSPHRASE });
    expect(two.remote()).toEqual([]);
    expect([...folder.files.keys()].filter((path) => path.includes(B))).toEqual([]);
    const three = named(folder, C);
    await open(three, parts([], BUDGET), { passphrase: 'juste' });
    expect(three.remote()[0].changes.put.map((t) => t.id)).toEqual(['a']);
  });

  it('a device that meets files sealed with another passphrase writes nothing until it has the right one', async () => {
    const folder = new FakeFolder();
    const plain = named(folder, B);
    await open(plain, parts([record('b')], BUDGET));
    const sealed = named(folder, A);
    await open(sealed, parts([record('a')], BUDGET), { passphrase: 'juste' });
    // The plain device's file is refused by the one with a key.
    expect(sealed.remote()).toEqual([]);
    await plain.engine.pull();
    const written = folder.files.size;
    plain.engine.local({ put: [record('c')], remove: [] });
    await plain.engine.flush();
    expect(folder.files.size).toBe(written);
    expect(plain.status()!.error).toBe(WRONG_PASSPHRASE);
    await plain.engine.close();
    await open(plain, parts([record('b'), record('c')], BUDGET), { passphrase: 'juste' });
    plain.engine.local({ put: [record('d')], remove: [] });
    await plain.engine.flush();
    await sealed.engine.pull();
    expect(sealed.remote().flatMap((e) => e.changes.put.map((t) => t.id))).toContain('d');
  });
});

describe('a later run', () => {
  it('sends what the store changed while closed and gives back what the store never saved', async () => {
    const folder = new FakeFolder();
    const states = new MemoryStates();
    const first = named(folder, A, states);
    await open(first, parts([record('a'), record('b')], BUDGET));
    await first.engine.close();
    const again = named(folder, A, states);
    await open(again, parts([record('a', { montant: -1 })], BUDGET));
    expect(again.remote()[0].changes.put.map((t) => t.id)).toEqual(['b']);
    const peer = named(folder, B);
    await open(peer, parts([], BUDGET));
    const got = peer.remote().flatMap((e) => e.changes.put);
    expect(got.find((t) => t.id === 'a')!.montant).toBe(-1);
    expect(got.map((t) => t.id).sort()).toEqual(['a', 'b']);
  });

  it('keeps a peer’s edit as an update beside the kept document, and starts from both', async () => {
    const folder = new FakeFolder();
    const states = new MemoryStates();
    const first = named(folder, A, states);
    await open(first, parts([record('a')], BUDGET));
    await first.engine.close();
    const base = states.saved.get(BUDGET)!.update;
    const peer = named(folder, B);
    await open(peer, parts([], BUDGET));
    peer.engine.local({ put: [record('a', { montant: -7 })], remove: [] });
    await peer.engine.flush();
    const again = named(folder, A, states);
    await open(again, parts([record('a')], BUDGET));
    expect(again.remote()[0].changes.put).toEqual([record('a', { montant: -7 })]);
    await again.engine.close();
    // The small edit did not cost a new encoding of the whole document.
    expect(states.saved.get(BUDGET)!.update).toBe(base);
    const third = named(folder, A, states);
    // A store that lost the record gets it back as the peer left it, from the kept updates alone.
    await open(third, parts([], BUDGET));
    expect(third.remote()[0].changes.put).toEqual([record('a', { montant: -7 })]);
  });
});
