import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { platform } from '../../platform';
import { LocalDatabase, store } from '../../store';
import ImportView from './ImportView.svelte';

const GERMAN = [
  'Art,Produkt,Datum des Beginns,Datum des Abschlusses,Beschreibung,Betrag,Gebühr,Währung,Status,Kontostand',
  'KARTE,Aktuell,2024-03-14 18:02:11,2024-03-15 10:22:31,Bäckerei,-12.50,0.00,EUR,ABGESCHLOSSEN,100.00',
  'KARTE,Aktuell,2024-03-18 21:15:40,2024-03-18 21:15:41,Uber,-8.40,0.00,EUR,AUSSTEHEND,',
].join('\n');
const BANK = ['Date;Libellé;Montant;Note', '15/03/2024;Boulangerie;-12,50;x', '16/03/2024;Salaire;2500,00;y'].join('\n');
const QIF = '!Type:Bank\nD03/04/2024\nT-1.00\nPA\n^\n';

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const select = (label: string) => screen.getByRole('combobox', { name: label }) as HTMLSelectElement;
const previewLines = () => [...document.querySelectorAll('.preview li')].map((li) => li.textContent);

async function choose(text: string) {
  vi.mocked(platform.readText).mockResolvedValue(text);
  const field = screen.getByLabelText(/Choisir le fichier/) as HTMLInputElement;
  await fireEvent.change(field, { target: { files: [new File([text], 'releve')] } });
  await vi.advanceTimersByTimeAsync(0);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(LocalDatabase.prototype, 'save').mockResolvedValue();
  vi.spyOn(platform, 'readText');
  store.importJSON(JSON.stringify({ transactions: [] }));
  render(ImportView);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('ImportView questions', () => {
  it('lists unknown states with their row counts, then previews with the format named', async () => {
    await choose(GERMAN);
    expect(screen.getByRole('heading', { name: 'États inconnus dans ce relevé' })).toBeTruthy();
    await fireEvent.click(button('AUSSTEHEND (1 ligne)'));
    expect(store.config.etatsReleve).toEqual({ ausstehend: true });
    expect(screen.getByText('Format reconnu : Relevé Revolut (allemand)')).toBeTruthy();
    expect(button('Importer 2 transactions')).toBeTruthy();
  });

  it('asks the order of ambiguous QIF dates', async () => {
    await choose(QIF);
    await fireEvent.click(button('Mois puis jour'));
    expect(store.config.ordreDatesQif).toEqual({ 'bank nn/nn/nnnn': 'mois' });
    expect(screen.getByText(/^Période 2024-03-04/)).toBeTruthy();
  });

  it('maps an unknown CSV with a live preview, refusing a text amount column', async () => {
    await choose(BANK);
    expect(screen.getAllByRole('columnheader').map((th) => th.textContent)).toEqual(['Date', 'Libellé', 'Montant', 'Note']);
    expect(previewLines()).toEqual(['2024-03-15 · Boulangerie · -12,50 €', '2024-03-16 · Salaire · 2\u202f500,00 €']);
    select('Montant').value = '3';
    await fireEvent.change(select('Montant'));
    expect(previewLines()).toEqual(['Ligne illisible : montant illisible « x »', 'Ligne illisible : montant illisible « y »']);
    expect((button('Utiliser cette correspondance') as HTMLButtonElement).disabled).toBe(true);
    select('Montant').value = '2';
    await fireEvent.change(select('Montant'));
    await fireEvent.click(button('Utiliser cette correspondance'));
    expect(Object.keys(store.config.correspondancesCsv ?? {})).toEqual(['Date;Libellé;Montant;Note']);
    expect(screen.getByText('Format reconnu : CSV — correspondance enregistrée')).toBeTruthy();
  });

  it('reads every row with the mapping and names the lines that do not fit it', async () => {
    const text = ['Date,Description,Amount', ...['-800', '2500', '-60', '-100', '50', '-3.50', '"-1,234.56"'].map((a, i) => `2024-03-0${i + 1},Row ${i},${a}`)].join('\n');
    await choose(text);
    expect(select('Séparateur décimal').value).toBe('.');
    select('Séparateur décimal').value = ',';
    await fireEvent.change(select('Séparateur décimal'));
    expect(screen.getByText(/^2 lignes illisibles/).textContent).toContain('ligne 7 (montant illisible « -3.50 »), ligne 8 (montant illisible « -1,234.56 »)');
    expect((button('Utiliser cette correspondance') as HTMLButtonElement).disabled).toBe(true);
  });

  it('asks whether dates whose days are all 12 or less start with the day or the month', async () => {
    await choose('Date;Libellé;Montant\n03/04/2024;A;-1,00\n05/04/2024;B;-2,00');
    expect((button('Utiliser cette correspondance') as HTMLButtonElement).disabled).toBe(true);
    await fireEvent.click(button('Mois en premier'));
    expect(previewLines()).toEqual(['2024-03-04 · A · -1,00 €', '2024-05-04 · B · -2,00 €']);
    await fireEvent.click(button('Utiliser cette correspondance'));
    expect(store.config.correspondancesCsv?.['Date;Libellé;Montant']).toMatchObject({ formatDate: 'mm/jj/aaaa' });
  });

  it('goes back to the file choice on "Annuler", recording nothing', async () => {
    await choose(GERMAN);
    await fireEvent.click(button('Annuler'));
    expect(screen.getByLabelText(/Choisir le fichier/)).toBeTruthy();
    expect(store.config.etatsReleve).toBeUndefined();
  });
});
