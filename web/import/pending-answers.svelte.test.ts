import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../domain';
import { BudgetStore, RestorePointArchive } from '../store';
import { answersOf } from './answers';
import { PendingImport } from './pending.svelte';

const GERMAN = [
  'Art,Produkt,Datum des Beginns,Datum des Abschlusses,Beschreibung,Betrag,Gebühr,Währung,Status,Kontostand',
  'KARTE,Aktuell,2024-03-14 18:02:11,2024-03-15 10:22:31,Bäckerei,-12.50,0.00,EUR,ABGESCHLOSSEN,100.00',
  'KARTE,Aktuell,2024-03-18 21:15:40,,Uber,-8.40,0.00,EUR,AUSSTEHEND,',
  'KARTE,Aktuell,2024-03-19 21:15:40,,Bolt,-3.40,0.00,EUR,AUSSTEHEND,',
].join('\n');
const BANK = ['Date;Libellé;Montant', '15/03/2024;Boulangerie;-12,50', '16/03/2024;Salaire;2500,00'].join('\n');

async function pendingWith(config: object = DEFAULT_CONFIG) {
  const saved: object[] = [];
  const store = new BudgetStore({
    load: async () => ({ version: 1, transactions: [], config: config as typeof DEFAULT_CONFIG, importedHashes: [] }),
    save: async (document) => void saved.push(document),
  }, new RestorePointArchive());
  await store.init();
  return { store, pending: new PendingImport(store), saved };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('PendingImport questions', () => {
  it('asks about unknown states, records the answer in the config and shows the preview', async () => {
    const { store, pending } = await pendingWith();
    await pending.chooseFile(new Blob([GERMAN]));
    expect(pending.question).toEqual({ kind: 'etats', states: [{ state: 'AUSSTEHEND', rows: 2 }] });
    expect(pending.preview).toBeNull();
    pending.answerStates(null);
    expect(store.config.etatsReleve).toEqual({ ausstehend: false });
    expect([pending.question, pending.format, pending.preview?.total, pending.preview?.ignored]).toEqual([null, 'Relevé Revolut (allemand)', 3, 2]);

    // The next file of the same kind goes straight to the preview.
    await pending.chooseFile(new Blob([GERMAN]));
    expect([pending.question, pending.preview?.rows.length]).toEqual([null, 1]);
  });

  it('maps an unknown CSV once, then reads the next file of that layout straight away', async () => {
    const { store, pending } = await pendingWith();
    await pending.chooseFile(new Blob([BANK]));
    expect(pending.question).toMatchObject({ kind: 'correspondance', header: 'Date;Libellé;Montant' });
    const mapping = { date: 0, description: 1, montant: 2, debit: -1, credit: -1, solde: -1, devise: -1, formatDate: 'jj/mm/aaaa', separateurDecimal: ',' } as const;
    pending.answerMapping(mapping);
    expect(store.config.correspondancesCsv).toEqual({ 'Date;Libellé;Montant': mapping });
    expect(pending.format).toBe('CSV — correspondance enregistrée');
    expect(pending.rows.map((r) => [r.date, r.cycle, r.description, r.montant])).toEqual([
      ['2024-03-15', '2024 mars', 'Boulangerie', -12.5],
      ['2024-03-16', '2024 mars', 'Salaire', 2500],
    ]);
    pending.cancel();
    await pending.chooseFile(new Blob([BANK]));
    expect(pending.preview?.total).toBe(2);
  });

  it.each([
    ['a bad file', new Blob([`${BANK}\n17/03/2024;Oups;douze`]), 'Fichier CSV illisible : montant illisible « douze » ligne 4.'],
    ['a binary file', new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0])]), 'Fichier illisible : contenu binaire (ni CSV, ni OFX, ni QIF).'],
    ['a file over 50 MB', { size: 200 * 1024 * 1024 } as Blob, 'Fichier trop volumineux (200 Mo) : un relevé fait au plus 50 Mo.'],
  ])('shows a message for %s and leaves the store untouched', async (_, file, message) => {
    const mapping = { date: 0, description: 1, montant: 2, debit: -1, credit: -1, solde: -1, devise: -1, formatDate: 'jj/mm/aaaa', separateurDecimal: ',' };
    const { store, pending, saved } = await pendingWith({ ...DEFAULT_CONFIG, correspondancesCsv: { 'Date;Libellé;Montant': mapping } });
    const before = store.document();
    await pending.chooseFile(file);
    await vi.runAllTimersAsync();
    expect([pending.error, pending.preview, pending.question]).toEqual([message, null, null]);
    expect([store.document(), saved.length]).toEqual([before, 0]);
  });

  it('reads a Windows-1252 file as such', async () => {
    const { pending } = await pendingWith({ ...DEFAULT_CONFIG, etatsReleve: { ausstehend: false } });
    const bytes = Uint8Array.from(GERMAN, (char) => char.charCodeAt(0));
    await pending.chooseFile(new Blob([bytes]));
    expect(pending.rows.map((r) => r.description)).toEqual(['Bäckerei']);
  });
});

describe('answersOf', () => {
  it('keeps well-formed answers and drops anything odd, whatever the stored config holds', () => {
    const mapping = { date: 0, description: 1, montant: -1, debit: 2, credit: 3, solde: -1, devise: -1, formatDate: 'aaaa-mm-jj', separateurDecimal: '.' };
    const answers = answersOf({
      etatsReleve: { a: true, b: 'yes', ['__proto__']: false },
      ordreDatesQif: ['jour'],
      correspondancesCsv: { good: mapping, noAmount: { ...mapping, debit: -1 }, badForm: { ...mapping, formatDate: 'x' }, nan: { ...mapping, date: NaN } },
    });
    expect([...answers.etatsReleve]).toEqual([['a', true], ['__proto__', false]]);
    expect(answers.ordreDatesQif.size).toBe(0);
    expect([...answers.correspondancesCsv.keys()]).toEqual(['good']);
    for (const config of [null, 7, 'x', [], { etatsReleve: null, ordreDatesQif: 3, correspondancesCsv: 'x' }]) {
      expect(answersOf(config)).toEqual({ etatsReleve: new Map(), ordreDatesQif: new Map(), correspondancesCsv: new Map() });
    }
  });
});
