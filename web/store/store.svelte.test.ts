import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG, cycleStartDay, type Transaction } from '../domain';
import { platform } from '../platform';
import { serializeDocument } from './backup';
import { freshDocument, type BudgetDocument } from './document';
import type { RestorePoint, RestorePointFacts } from './restore-points';
import { SLICE, documentText } from './document-text';
import { BudgetStore, UNDO_STEPS, type CommitRow } from './store.svelte';

function fakeBackend(stored?: BudgetDocument | Error) {
  return {
    load: vi.fn(async () => {
      if (stored instanceof Error) throw stored;
      return stored;
    }),
    save: vi.fn(async (_document: BudgetDocument) => {}),
  };
}

function record(id: string, date: string, extra: Partial<Transaction> = {}): Transaction {
  return { id, date, cycle: '', description: id, montant: -1, panier: 'Besoin', sousCategorie: 'Autre', ...extra };
}

function row(date: string, hash: string): CommitRow {
  return { date, cycle: '2024 mars', description: `row ${hash}`, montant: -5, panier: 'Envie', sousCategorie: 'Sortie', hash };
}

function fakeArchive() {
  return {
    keep: vi.fn(async (_text: string, _facts: RestorePointFacts) => {}),
    // As the page-side archive does: the document's text, then `keep`.
    async keepDocument(document: BudgetDocument, facts: RestorePointFacts) {
      await this.keep(await documentText(document), facts);
    },
    list: vi.fn(async (): Promise<RestorePoint[]> => []),
    read: vi.fn(async (_id: number) => ''),
  };
}

async function storeWith(transactions: Transaction[], importedHashes: string[] = []) {
  const backend = fakeBackend({ version: 1, transactions, config: DEFAULT_CONFIG, importedHashes });
  const archive = fakeArchive();
  const store = new BudgetStore(backend, archive);
  await store.init();
  return { store, backend, archive };
}

beforeEach(() => {
  vi.useFakeTimers();
  let n = 0;
  vi.spyOn(platform, 'randomUUID').mockImplementation(() => `uuid-${++n}`);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('operations', () => {
  it('add puts a new record first with a fresh id in the id field it already had', async () => {
    const { store } = await storeWith([record('a', '2024-01-01')]);
    const before = store.transactions;
    store.add({ id: 'stale', date: '2024-02-01', cycle: '2024 février', description: 'x', montant: 3, panier: 'Revenus', sousCategorie: 'Vente' });
    store.add({ date: '2024-02-02', cycle: '2024 février', description: 'y', montant: 4, panier: 'Revenus', sousCategorie: 'Vente' });

    expect(store.transactions.map((t) => t.id)).toEqual(['uuid-2', 'uuid-1', 'a']);
    expect(Object.keys(store.transactions[1])[0]).toBe('id');
    expect(Object.keys(store.transactions[0]).at(-1)).toBe('id');
    expect(before.map((t) => t.id)).toEqual(['a']);
  });

  it('commitImport with a range drops both bounds inclusive, puts new rows first in order', async () => {
    const existing = ['2024-02-29', '2024-03-01', '2024-03-15', '2024-03-31', '2024-04-01', ''].map((d, i) =>
      record(`t${i}`, d),
    );
    const { store } = await storeWith(existing, ['h1']);
    store.commitImport([row('2024-03-02', 'h2'), row('2024-03-01', 'h1'), row('2024-03-03', 'h3')], {
      first: '2024-03-01',
      last: '2024-03-31',
    });

    expect(store.transactions.map((t) => t.date)).toEqual([
      '2024-03-02', '2024-03-01', '2024-03-03', '2024-02-29', '2024-04-01', '',
    ]);
    expect(Object.keys(store.transactions[0])).toEqual([
      'id', 'date', 'cycle', 'description', 'montant', 'panier', 'sousCategorie',
    ]);
    expect(store.importedHashes).toEqual(['h1', 'h2', 'h3']);
  });

  it('commitImport in replace mode keeps restored records whose date is not text', async () => {
    const odd = [undefined, null, 20240315].map((date, i) => record(`odd${i}`, date as never));
    const { store } = await storeWith([record('inside', '2024-03-15'), ...odd]);
    store.commitImport([row('2024-03-02', 'h')], { first: '2024-03-01', last: '2024-03-31' });
    expect(store.transactions.map((t) => t.description)).toEqual(['row h', 'odd0', 'odd1', 'odd2']);
  });

  it('commitImport without range or rows changes nothing but still saves', async () => {
    const { store, backend } = await storeWith([record('a', '2024-01-01')], ['x', 'y']);
    store.commitImport([]);
    expect(store.transactions.map((t) => t.id)).toEqual(['a']);
    expect(store.importedHashes).toEqual(['x', 'y']);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).toHaveBeenCalledTimes(1);
  });

  it('importedSet is a fresh copy that changes nothing in the store', async () => {
    const { store } = await storeWith([], ['h']);
    const set = store.importedSet;
    set.add('other');
    expect(store.importedSet).toEqual(new Set(['h']));
    expect(store.importedSet).not.toBe(set);
  });

  it('resetToSeed empties transactions and hashes and keeps the targets', async () => {
    const { store } = await storeWith([record('a', '2024-01-01')], ['h']);
    store.setTargets({ Besoin: 50 });
    store.resetToSeed();
    expect(store.transactions).toEqual([]);
    expect(store.importedHashes).toEqual([]);
    expect(store.importedSet.has('h')).toBe(false);
    expect(store.config.cibles).toEqual({ Besoin: 50 });
  });
});

describe('changing records in place', () => {
  it('updateMany patches exactly the given records, keeps order, ids, key order and other records', async () => {
    const shared = [record('x', '1'), record('x', '2'), record('y', '3')];
    const { store, backend } = await storeWith(shared, ['h1']);
    const [first, second, third] = store.transactions;
    expect(store.updateMany([first, third], { panier: 'Envie', sousCategorie: 'Sortie' })).toBe(2);

    expect(store.transactions.map((t) => [t.id, t.date, t.panier])).toEqual([
      ['x', '1', 'Envie'], ['x', '2', 'Besoin'], ['y', '3', 'Envie'],
    ]);
    expect(store.transactions[1]).toBe(second);
    expect(Object.keys(store.transactions[0])).toEqual(Object.keys(first));
    expect(store.importedHashes).toEqual(['h1']);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).toHaveBeenCalledTimes(1);
  });

  it('update and removeMany ignore records no longer in the list, and then write nothing', async () => {
    const { store, backend } = await storeWith([record('a', '1'), record('b', '2')]);
    const stale = store.transactions[0];
    store.importJSON(JSON.stringify({ transactions: [record('a', '1')] }));
    await vi.advanceTimersByTimeAsync(250);
    backend.save.mockClear();

    // A restore replaced every record: an editor still open on the old one resurrects nothing.
    expect(store.update(stale, { description: 'édité' })).toBe(false);
    expect(store.removeMany([stale])).toBe(0);
    expect(store.transactions.map((t) => t.description)).toEqual(['a']);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).not.toHaveBeenCalled();
  });

  it('removeMany removes exactly the given records, even those sharing or lacking an id, in one write', async () => {
    const list = [record('x', '1'), record('x', '2'), { ...record('', '3'), id: undefined as unknown as string }, record('z', '4')];
    const { store, backend } = await storeWith(list);
    const [a, , c] = store.transactions;
    expect(store.removeMany([a, c])).toBe(2);
    expect(store.transactions.map((t) => t.date)).toEqual(['2', '4']);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).toHaveBeenCalledTimes(1);
  });
});

describe('saving', () => {
  it('writes once, 250 ms after the last of a burst, with every change in it', async () => {
    const { store, backend } = await storeWith([]);
    for (const description of ['a', 'b', 'c']) {
      store.add({ date: '2024-01-01', cycle: '2024 janvier', description, montant: 1, panier: 'Revenus', sousCategorie: 'Vente' });
      await vi.advanceTimersByTimeAsync(200);
    }
    expect(backend.save).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(50);
    expect(backend.save).toHaveBeenCalledTimes(1);
    const written = backend.save.mock.calls[0][0];
    expect(written.version).toBe(1);
    expect(written.transactions.map((t) => t.description)).toEqual(['c', 'b', 'a']);
  });

  // Uncopied, so that a save does not hold the page: later changes replace the parts rather than change them.
  it('hands over a document that later changes do not reach', async () => {
    const { store, backend } = await storeWith([record('a', '2024-01-01')]);
    store.setTargets({ Besoin: 10 });
    await vi.advanceTimersByTimeAsync(250);
    const written = structuredClone(backend.save.mock.calls[0][0]);
    const handed = backend.save.mock.calls[0][0];
    store.setTargets({ Besoin: 99 });
    store.update(store.transactions[0], { montant: -7 });
    store.add(record('b', '2024-01-02'));
    expect(handed).toEqual(written);
  });

  it('logs a failed write, flags it until a later write succeeds, and keeps the state', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { store, backend } = await storeWith([]);
    backend.save.mockRejectedValueOnce(new Error('disque plein'));
    store.setTargets({ Besoin: 1 });
    await vi.advanceTimersByTimeAsync(250);
    expect(log).toHaveBeenCalledWith('Sauvegarde échouée', expect.any(Error));
    expect(store.saveFailed).toBe(true);

    store.setTargets({ Besoin: 2 });
    await vi.advanceTimersByTimeAsync(250);
    expect(store.saveFailed).toBe(false);
    expect(log).toHaveBeenCalledTimes(1);
  });

  it('flags a write that fails before it begins', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { store, backend } = await storeWith([]);
    backend.save.mockImplementationOnce(() => {
      throw new RangeError('Maximum call stack size exceeded');
    });
    store.setTargets({ Besoin: 1 });
    await vi.advanceTimersByTimeAsync(250);
    expect(store.saveFailed).toBe(true);
    await expect(store.flush()).resolves.toBeUndefined();
  });

  it('flush starts the pending write at once and waits for it', async () => {
    const { store, backend } = await storeWith([]);
    store.setTargets({ Besoin: 1 });
    await store.flush();
    expect(backend.save).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(backend.save).toHaveBeenCalledTimes(1);
  });

  it('flush with nothing pending writes nothing', async () => {
    const { store, backend } = await storeWith([]);
    await store.flush();
    expect(backend.save).not.toHaveBeenCalled();
  });
});

describe('backups', () => {
  it('restoring gives back what was exported; hand-entered records end with id, imported ones start with it', async () => {
    const { store } = await storeWith([]);
    store.add({ date: '2024-03-05', cycle: '2024 mars', description: 'Loyer', montant: -800, panier: 'Besoin', sousCategorie: 'Logement' });
    store.commitImport([row('2024-03-06', 'h1')]);
    const text = store.exportJSON();
    expect(text).toMatch(/\{\n {6}"id": "uuid-2",\n {6}"date": "2024-03-06"/);
    expect(text).toMatch(/"sousCategorie": "Logement",\n {6}"id": "uuid-1"\n/);

    const other = (await storeWith([record('z', '2020-01-01')])).store;
    other.importJSON(text);
    expect(other.transactions).toEqual(store.transactions);
    expect(other.importedHashes).toEqual(['h1']);
    expect(other.exportJSON()).toBe(text);
  });

  it('keeps a restored "__proto__" member as a member in the export', async () => {
    const { store } = await storeWith([]);
    const text = '{"transactions": [{"description": "a", "__proto__": {"cycle": "2024 mars"}}]}';
    store.importJSON(text);
    expect(JSON.parse(store.exportJSON()).transactions).toEqual(JSON.parse(text).transactions);
    expect(store.document().transactions[0].cycle).toBeUndefined();
  });

  it.each(['not json', '{"version": 1}'])('a bad backup (%s) changes nothing and saves nothing', async (text) => {
    const { store, backend } = await storeWith([record('a', '2024-01-01')], ['h']);
    const before = store.exportJSON();
    expect(() => store.importJSON(text)).toThrow();
    expect(store.exportJSON()).toBe(before);
    await vi.advanceTimersByTimeAsync(1000);
    expect(backend.save).not.toHaveBeenCalled();
  });

  it('a restore with a version text writes version 1 next time', async () => {
    const { store, backend } = await storeWith([]);
    store.importJSON('{"version": "x", "transactions": [], "config": null}');
    expect(store.config).toEqual(DEFAULT_CONFIG);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save.mock.calls[0][0].version).toBe(1);
  });
});

describe('cycle start day', () => {
  const history = () => [
    record('a', '2024-03-28', { cycle: '2024 avril' }),
    record('b', '15/03/2024', { cycle: 'gardé' }),
    record('c', '2024-03-05', { cycle: '2024 mars' }),
    record('a', '2024-12-31', { cycle: '2025 janvier' }),
  ];

  it('relabels every dated record in one change and one write, keeping ids, amounts, dates, hashes and order', async () => {
    const { store, backend } = await storeWith(history(), ['h1', 'h2']);
    store.setCycleStartDay(1);
    expect(store.transactions.map((t) => [t.id, t.date, t.cycle, t.montant])).toEqual([
      ['a', '2024-03-28', '2024 mars', -1],
      ['b', '15/03/2024', 'gardé', -1],
      ['c', '2024-03-05', '2024 mars', -1],
      ['a', '2024-12-31', '2024 décembre', -1],
    ]);
    expect(store.config).toEqual({ cibles: DEFAULT_CONFIG.cibles, jourDebutCycle: 1 });
    expect(store.importedHashes).toEqual(['h1', 'h2']);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).toHaveBeenCalledTimes(1);
    expect(backend.save.mock.calls[0][0].config.jourDebutCycle).toBe(1);
  });

  it('leaves the key out for 27, so that a default document backs up as before', async () => {
    const { store } = await storeWith([]);
    const before = store.exportJSON();
    store.setCycleStartDay(15);
    expect(store.exportJSON()).toContain('"jourDebutCycle": 15');
    store.setCycleStartDay(27);
    expect(store.exportJSON()).toBe(before);
  });

  it.each([0, 29, 1.5, NaN])('refuses day %d and changes nothing', async (day) => {
    const { store, backend } = await storeWith(history());
    const before = store.exportJSON();
    expect(() => store.setCycleStartDay(day)).toThrow(RangeError);
    expect(store.exportJSON()).toBe(before);
    await vi.advanceTimersByTimeAsync(1000);
    expect(backend.save).not.toHaveBeenCalled();
  });
});

describe('a backup with a start day', () => {
  it.each([
    ['without the key', undefined, 27, false],
    ['with day 1', 1, 1, false],
    ['with day 28', 28, 28, false],
    ['with 27 written out', 27, 27, false],
  ])('%s restores it and exports it as it was', async (_, jourDebutCycle, day, reset) => {
    const { store } = await storeWith([]);
    const text = serializeDocument({ ...freshDocument(), config: { cibles: { Besoin: 50 }, jourDebutCycle } });
    expect(store.importJSON(text)).toEqual({ startDayReset: reset });
    expect(cycleStartDay(store.config)).toBe(day);
    expect(store.exportJSON()).toBe(text);
  });

  it.each([0, 29, 12.5, '5', null, { jour: 1 }])('reads day %j as 27, drops it and says so', async (jourDebutCycle) => {
    const { store } = await storeWith([]);
    const text = JSON.stringify({ transactions: [], config: { jourDebutCycle, cibles: { Besoin: 50 } } });
    expect(store.importJSON(text)).toEqual({ startDayReset: true });
    expect(store.config).toEqual({ cibles: { Besoin: 50 } });
    expect(cycleStartDay(store.config)).toBe(27);
  });

  it('keeps the labels the backup carries', async () => {
    const { store } = await storeWith([]);
    const saved = record('a', '2024-03-28', { cycle: '2024 mars' });
    store.importJSON(JSON.stringify({ transactions: [saved], config: { cibles: {}, jourDebutCycle: 1 } }));
    expect(store.transactions).toEqual([saved]);
  });

  it('read from the database with a bad day, uses 27', async () => {
    const backend = fakeBackend({ version: 1, transactions: [], config: { cibles: {}, jourDebutCycle: 31 }, importedHashes: [] });
    const store = new BudgetStore(backend, fakeArchive());
    await store.init();
    expect(cycleStartDay(store.config)).toBe(27);
    expect('jourDebutCycle' in store.config).toBe(false);
  });
});

describe('undo and redo', () => {
  const T = [record('a', '2024-03-01'), record('b', '2024-03-15'), record('c', '2024-04-02')];
  const backup = JSON.stringify({ transactions: [record('r', '2020-01-01')], config: { cibles: { Envie: 5 } }, importedHashes: ['z'] });
  type Store = BudgetStore;

  it.each<[string, (store: Store) => void, string, boolean]>([
    ['add', (s) => s.add({ date: '2024-05-01', cycle: '', description: 'n', montant: 1, panier: 'Revenus', sousCategorie: 'Vente' }), 'Opération ajoutée', false],
    ['removeMany one', (s) => s.removeMany([s.transactions[1]]), '1 opération supprimée', true],
    ['removeMany two', (s) => s.removeMany(s.transactions.slice(0, 2)), '2 opérations supprimées', true],
    ['setTargets', (s) => s.setTargets({ Besoin: 1 }), 'Cibles modifiées', false],
    ['setCycleStartDay', (s) => s.setCycleStartDay(1), 'Cycles recalculés', false],
    ['resetToSeed', (s) => s.resetToSeed(), '3 opérations supprimées', true],
    ['commitImport added', (s) => s.commitImport([row('2024-03-02', 'h2')]), '1 opération importée', false],
    ['commitImport replacing', (s) => s.commitImport([row('2024-03-02', 'h2')], { first: '2024-03-01', last: '2024-03-31' }), 'Période remplacée par l’import', true],
    ['importJSON', (s) => s.importJSON(backup), 'Sauvegarde restaurée', true],
  ])('%s is undone to the very same state, saved, and redone', async (_, operation, label, destructive) => {
    const { store, backend } = await storeWith(T, ['h1']);
    const before = { transactions: store.transactions, config: store.config, hashes: store.importedHashes };
    operation(store);
    const after = store.exportJSON();
    expect(store.lastChange).toEqual({ label, destructive });
    expect(store.canUndo).toBe(true);

    store.undo();
    expect(store.transactions).toBe(before.transactions);
    expect(store.config).toBe(before.config);
    expect(store.importedHashes).toBe(before.hashes);
    expect(store.lastChange).toBeNull();
    expect([store.canUndo, store.canRedo]).toEqual([false, true]);
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save.mock.lastCall?.[0].transactions.map((t) => t.id)).toEqual(['a', 'b', 'c']);

    store.redo();
    expect(store.exportJSON()).toBe(after);
    expect([store.canUndo, store.canRedo]).toEqual([true, false]);
  });

  it('walks back and forth through several steps; a new change drops the redo steps', async () => {
    const { store } = await storeWith(T);
    for (const id of ['a', 'b', 'c']) store.removeMany(store.transactions.filter((t) => t.id === id));
    store.undo();
    store.undo();
    expect(store.transactions.map((t) => t.id)).toEqual(['b', 'c']);
    store.redo();
    expect(store.transactions.map((t) => t.id)).toEqual(['c']);

    store.setTargets({ Besoin: 3 });
    expect(store.canRedo).toBe(false);
    store.redo();
    expect(store.config.cibles).toEqual({ Besoin: 3 });
    store.undo();
    store.undo();
    store.undo();
    expect(store.transactions.map((t) => t.id)).toEqual(['a', 'b', 'c']);
    expect(store.canUndo).toBe(false);
    store.undo();
    expect(store.transactions.map((t) => t.id)).toEqual(['a', 'b', 'c']);
  });

  it(`keeps the last ${UNDO_STEPS} steps and no more`, async () => {
    const { store } = await storeWith([]);
    for (let i = 1; i <= UNDO_STEPS + 5; i++) store.setTargets({ Besoin: i });
    let undone = 0;
    for (; store.canUndo; undone++) store.undo();
    expect(undone).toBe(UNDO_STEPS);
    expect(store.config.cibles).toEqual({ Besoin: 5 });
  });

  it('a failed restore records no step', async () => {
    const { store } = await storeWith(T);
    expect(() => store.importJSON('{')).toThrow();
    expect(store.canUndo).toBe(false);
  });
});

describe('restore points', () => {
  it('hands the archive the state as compact document text with its facts, then lists again', async () => {
    const { store, archive } = await storeWith([record('a', '2024-03-01')], ['h']);
    vi.spyOn(platform, 'now').mockReturnValue(new Date(1_700_000_000_000));
    const points: RestorePoint[] = [{ id: 1, readable: true, takenAt: 1_700_000_000_000, cause: 'avant restauration', count: 1 }];
    archive.list.mockResolvedValue(points);

    await store.keepRestorePoint('avant restauration');
    const [text, facts] = archive.keep.mock.calls[0];
    expect(text).toBe(JSON.stringify(store.document()));
    expect(facts).toEqual({ takenAt: 1_700_000_000_000, cause: 'avant restauration', count: 1 });
    expect(store.restorePoints).toEqual(points);
  });

  it('keeps the document as it was when asked, whatever changes while its text is written', async () => {
    const many = Array.from({ length: SLICE + 1 }, (_, i) => record(`r${i}`, '2024-03-01'));
    const { store, archive } = await storeWith(many);
    const expected = JSON.stringify(store.document());
    const kept = store.keepRestorePoint('avant suppression groupée');
    store.removeMany(store.transactions.slice(0, 10));
    await vi.runAllTimersAsync();
    await kept;
    expect(archive.keep.mock.calls[0]).toEqual([expected, expect.objectContaining({ count: SLICE + 1 })]);
  });

  it('a failed restore point rejects with its error and leaves the document and its saves alone', async () => {
    const { store, backend, archive } = await storeWith([record('a', '2024-03-01')]);
    const quota = new DOMException('quota', 'QuotaExceededError');
    archive.keep.mockRejectedValue(quota);
    await expect(store.keepRestorePoint('avant réinitialisation')).rejects.toBe(quota);
    expect(store.transactions.map((t) => t.id)).toEqual(['a']);
    expect(store.canUndo).toBe(false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(backend.save).not.toHaveBeenCalled();
  });

  it('restoring one is an undoable change; an unreadable one is never read', async () => {
    const { store, archive } = await storeWith([record('a', '2024-03-01')]);
    archive.read.mockResolvedValueOnce(JSON.stringify({ version: 1, transactions: [record('s', '2023-01-01')], config: DEFAULT_CONFIG, importedHashes: [] }));
    store.applyRestorePoint(await store.readRestorePoint(7));
    expect(archive.read).toHaveBeenCalledWith(7);
    expect(store.transactions.map((t) => t.id)).toEqual(['s']);
    expect(store.lastChange).toEqual({ label: 'Point de restauration rétabli', destructive: true });
    store.undo();
    expect(store.transactions.map((t) => t.id)).toEqual(['a']);

    archive.read.mockResolvedValueOnce('{"tronqué');
    await expect(store.readRestorePoint(8)).rejects.toThrow();
    archive.read.mockResolvedValueOnce('{"version": 1}');
    await expect(store.readRestorePoint(8)).rejects.toThrow('« transactions » manquant');
  });
});

describe('recordImportAnswers', () => {
  it('adds answers under their key, replacing older ones for the same keys, keeps the rest of the config and saves', async () => {
    const { store, backend } = await storeWith([]);
    const before = store.exportJSON();
    expect(before).not.toContain('etatsReleve');
    store.recordImportAnswers('etatsReleve', { ausstehend: false, pendiente: false });
    store.recordImportAnswers('etatsReleve', { pendiente: true, ['__proto__']: true });
    await vi.advanceTimersByTimeAsync(250);
    expect(backend.save).toHaveBeenCalledTimes(1);
    expect(store.config.cibles).toEqual(DEFAULT_CONFIG.cibles);
    expect(Object.entries(store.config.etatsReleve!)).toEqual([['ausstehend', false], ['pendiente', true], ['__proto__', true]]);
    expect(Object.getPrototypeOf(store.config.etatsReleve)).toBe(Object.prototype);
    expect(JSON.parse(store.exportJSON()).config.etatsReleve).toEqual({ ausstehend: false, pendiente: true, ['__proto__']: true });
  });

  it('starts afresh when a restored config holds something odd under the key', async () => {
    const { store } = await storeWith([]);
    store.importJSON(JSON.stringify({ transactions: [], config: { cibles: {}, correspondancesCsv: 'odd' } }));
    store.recordImportAnswers('correspondancesCsv', { 'a;b': { date: 0 } });
    expect(store.config.correspondancesCsv).toEqual({ 'a;b': { date: 0 } });
  });
});
