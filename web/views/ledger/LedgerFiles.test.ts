import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Transaction } from '../../domain';
import { platform } from '../../platform';
import { LocalDatabase, RestorePointArchive, store } from '../../store';
import LedgerView from './LedgerView.svelte';

const record = (id: string, description: string, montant: number, extra: Partial<Transaction> = {}) => ({
  id,
  date: '2025-03-05',
  cycle: '2025 mars',
  description,
  montant,
  panier: 'Besoin',
  sousCategorie: 'Logement',
  ...extra,
});

const restoreText = (transactions: unknown[], more: object = {}) =>
  JSON.stringify({ transactions, ...more });

const rows = () => screen.queryAllByRole('listitem');
const descriptions = () => rows().map((row) => row.querySelector('.description')?.textContent);
const deleteButton = (index: number) => within(rows()[index]).getByRole('button', { name: 'Supprimer' });
const fileField = () => screen.getByLabelText('Importer') as HTMLInputElement;
const message = () => screen.queryByRole('status')?.textContent ?? null;

async function chooseFile(text: string) {
  vi.mocked(platform.readText).mockResolvedValue(text);
  const file = new File([text], 'tallybook-2025-03-05.json', { type: 'application/json' });
  await fireEvent.change(fileField(), { target: { files: [file] } });
  // Lets the read settle without moving the clock.
  await vi.advanceTimersByTimeAsync(0);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(LocalDatabase.prototype, 'save').mockResolvedValue();
  vi.spyOn(RestorePointArchive.prototype, 'keep').mockResolvedValue();
  vi.spyOn(RestorePointArchive.prototype, 'list').mockResolvedValue([]);
  vi.spyOn(platform, 'readText');
  store.importJSON(restoreText([]));
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the ledger’s records and files', () => {
  it('without transactions shows the empty text, no reset, and disables both exports', () => {
    render(LedgerView);
    expect(screen.getByRole('heading').textContent).toBe('Historique');
    expect(screen.getByText('Rien à afficher pour l’instant.')).toBeTruthy();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Export JSON' }).disabled).toBe(true);
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'CSV' }).disabled).toBe(true);
    expect(fileField().disabled).toBe(false);
    expect(fileField().accept).toBe('.json,application/json');
    expect(screen.queryByRole('button', { name: 'Réinitialiser depuis le seed' })).toBeNull();
  });

  it('lists the records in store order with their detail line and amount colours', () => {
    store.importJSON(
      restoreText([
        record('a', 'Saisi aujourd’hui pour l’an dernier', -42.5, { date: '2024-01-02' }),
        record('b', 'Remboursement', 0, { sousCategorie: '' }),
        record('c', 'Salaire', 1234),
      ]),
    );
    render(LedgerView);
    expect(descriptions()).toEqual(['Saisi aujourd’hui pour l’an dernier', 'Remboursement', 'Salaire']);
    const detail = (index: number) => rows()[index].querySelector('.detail')?.textContent;
    expect(detail(0)).toBe('Logement · 2024-01-02');
    expect(detail(1)).toBe(' · 2025-03-05');
    const amounts = rows().map((row) => row.querySelector('.amount')!);
    expect(amounts.map((a) => a.textContent?.trim())).toEqual(['-42,50 €', '0,00 €', '1\u202f234,00 €']);
    expect(amounts.map((a) => a.classList.contains('negative'))).toEqual([true, false, false]);
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'CSV' }).disabled).toBe(false);
  });

  describe('two-click delete', () => {
    beforeEach(() => {
      store.importJSON(restoreText([record('a', 'A', -1), record('b', 'B', -2)]));
      render(LedgerView);
    });

    it('arms one row at a time and deletes only on a second click of the armed row', async () => {
      await fireEvent.click(deleteButton(0));
      expect(deleteButton(0).textContent).toBe('Confirmer ?');
      expect(deleteButton(0).classList.contains('armed')).toBe(true);

      await fireEvent.click(deleteButton(1));
      expect(deleteButton(0).textContent).toBe('✕');
      expect(deleteButton(1).textContent).toBe('Confirmer ?');
      expect(store.transactions).toHaveLength(2);

      await fireEvent.click(deleteButton(1));
      expect(descriptions()).toEqual(['A']);
      expect(store.transactions.map((t) => t.id)).toEqual(['a']);
      expect(deleteButton(0).textContent).toBe('✕');
      expect(message()).toBeNull();
    });

    it('disarms when the armed button loses focus; another button losing focus changes nothing', async () => {
      await fireEvent.click(deleteButton(0));
      await fireEvent.blur(deleteButton(1));
      expect(deleteButton(0).textContent).toBe('Confirmer ?');

      await fireEvent.blur(deleteButton(0));
      expect(deleteButton(0).textContent).toBe('✕');
      await fireEvent.click(deleteButton(0));
      expect(store.transactions).toHaveLength(2);
    });
  });

  it('gives each message its own 2200 ms timer, never cancelled', async () => {
    store.importJSON(restoreText([record('a', 'A', -1)]));
    vi.spyOn(platform, 'confirm').mockReturnValue(true);
    render(LedgerView);
    await chooseFile(restoreText([record('a', 'A', -1)]));
    expect(message()).toBe('Données restaurées.');

    await vi.advanceTimersByTimeAsync(1000);
    await fireEvent.click(screen.getByRole('button', { name: 'Réinitialiser depuis le seed' }));
    await vi.advanceTimersByTimeAsync(0);
    expect(message()).toBe('Réinitialisé depuis le seed.');
    expect(screen.getByText('Rien à afficher pour l’instant.')).toBeTruthy();

    await vi.advanceTimersByTimeAsync(1199);
    expect(message()).toBe('Réinitialisé depuis le seed.');
    await vi.advanceTimersByTimeAsync(1);
    expect(message()).toBeNull();
  });

  describe('restore', () => {
    it('asks first, clears the field at once, and shows the restored records', async () => {
      render(LedgerView);
      const cleared = vi.spyOn(fileField(), 'value', 'set');
      let clearedBeforeQuestion = false;
      const confirm = vi.spyOn(platform, 'confirm').mockImplementation(() => {
        clearedBeforeQuestion = cleared.mock.calls.some(([value]) => value === '');
        return true;
      });
      const backup = restoreText([record('r', 'Restauré', 10)], { importedHashes: ['h1'] });

      await chooseFile(backup);
      expect(confirm).toHaveBeenCalledWith('Remplacer TOUTES les données actuelles par ce fichier JSON ?');
      expect(clearedBeforeQuestion).toBe(true);
      expect(descriptions()).toEqual(['Restauré']);
      expect(store.importedHashes).toEqual(['h1']);
      expect(message()).toBe('Données restaurées.');

      // The same file chosen again restores again.
      await chooseFile(backup);
      expect(confirm).toHaveBeenCalledTimes(2);
      expect(RestorePointArchive.prototype.keep).toHaveBeenCalledTimes(2);
    });

    it.each([
      [31, 'Données restaurées. Jour de début de cycle invalide dans le fichier : le 27 est utilisé.'],
      [1, 'Données restaurées.'],
    ])('with start day %j says whether it had to use 27 instead', async (jourDebutCycle, said) => {
      vi.spyOn(platform, 'confirm').mockReturnValue(true);
      render(LedgerView);
      await chooseFile(restoreText([record('r', 'Restauré', 10)], { config: { cibles: {}, jourDebutCycle } }));
      expect(message()).toBe(said);
    });

    it('refused at the question, changes nothing and shows nothing', async () => {
      store.importJSON(restoreText([record('a', 'A', -1)]));
      vi.spyOn(platform, 'confirm').mockReturnValue(false);
      render(LedgerView);
      await fireEvent.change(fileField(), {
        target: { files: [new File([restoreText([])], 'b.json')] },
      });
      expect(platform.readText).not.toHaveBeenCalled();
      expect(descriptions()).toEqual(['A']);
      expect(message()).toBeNull();
    });

    it.each([
      ['text that is not JSON', 'pas du JSON', /^Import impossible : .+/],
      ['an object without transactions', '{}', 'Import impossible : Format JSON invalide : « transactions » manquant.'],
      ['a list', '[]', 'Import impossible : Format JSON invalide : « transactions » manquant.'],
    ])('of %s shows why in the message line and keeps the data', async (_, text, expected) => {
      store.importJSON(restoreText([record('a', 'A', -1)], { importedHashes: ['h'] }));
      const before = store.exportJSON();
      vi.spyOn(platform, 'confirm').mockReturnValue(true);
      render(LedgerView);
      await chooseFile(text);
      expect(message()).toMatch(expected);
      expect(store.exportJSON()).toBe(before);
      expect(descriptions()).toEqual(['A']);
    });

    it('shows a failed file read after the same prefix', async () => {
      vi.spyOn(platform, 'confirm').mockReturnValue(true);
      vi.mocked(platform.readText).mockRejectedValue(new Error('fichier illisible'));
      render(LedgerView);
      await fireEvent.change(fileField(), { target: { files: [new File([], 'b.json')] } });
      await vi.advanceTimersByTimeAsync(0);
      expect(message()).toBe('Import impossible : fichier illisible');
    });

    it('shows records whose fields are objects with a "toString" member that is no function', async () => {
      vi.spyOn(platform, 'confirm').mockReturnValue(true);
      render(LedgerView);
      const unreadable = { toString: 1 };
      await chooseFile(restoreText([{ description: unreadable, date: unreadable, sousCategorie: unreadable, montant: unreadable }]));
      expect(descriptions()).toEqual(['[object Object]']);
      expect(rows()[0].querySelector('.detail')?.textContent).toBe('[object Object] · [object Object]');
      expect(rows()[0].querySelector('.amount')?.textContent?.trim()).toBe('[object Object]');
    });

    it('takes wrong-shaped records as they stand: shown, exported and deleted one by one', async () => {
      vi.spyOn(platform, 'confirm').mockReturnValue(true);
      const download = vi.spyOn(platform, 'download').mockImplementation(() => {});
      render(LedgerView);
      await chooseFile(
        restoreText([
          { description: 42, montant: '12,50' },
          { date: '2025-01-01', montant: -3, panier: 7, sousCategorie: null },
          { id: 'x', description: 'Sans montant' },
          { id: 'x', description: 'Même id', montant: 1 },
        ]),
      );
      expect(descriptions()).toEqual(['42', '', 'Sans montant', 'Même id']);
      expect(rows().map((row) => row.querySelector('.amount')?.textContent?.trim())).toEqual([
        '12,50',
        '-3,00 €',
        '',
        '1,00 €',
      ]);
      expect(rows()[1].querySelector('.detail')?.textContent).toBe(' · 2025-01-01');

      await fireEvent.click(screen.getByRole('button', { name: 'CSV' }));
      expect(download.mock.calls[0][0].split('\n')).toHaveLength(5);

      // Rows without an id, or sharing one, are deleted alone.
      await fireEvent.click(deleteButton(1));
      await fireEvent.click(deleteButton(1));
      await fireEvent.click(deleteButton(2));
      await fireEvent.click(deleteButton(2));
      expect(descriptions()).toEqual(['42', 'Sans montant']);
      expect(store.transactions).toHaveLength(2);
    });
  });

  it.each([
    [true, [], 'Réinitialisé depuis le seed.'],
    [false, ['a'], null],
  ])('reset with the question answered %s', async (accepted, ids, shown) => {
    store.importJSON(restoreText([record('a', 'A', -1)], { importedHashes: ['h'] }));
    const confirm = vi.spyOn(platform, 'confirm').mockReturnValue(accepted);
    render(LedgerView);
    await fireEvent.click(screen.getByRole('button', { name: 'Réinitialiser depuis le seed' }));
    await vi.advanceTimersByTimeAsync(0);
    expect(confirm).toHaveBeenCalledWith(
      'Réinitialiser depuis le seed (données de l’Excel) ? Les modifications locales seront perdues.',
    );
    expect(store.transactions.map((t) => t.id)).toEqual(ids);
    expect(message()).toBe(shown);
    if (accepted) {
      expect(store.importedHashes).toEqual([]);
      expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Export JSON' }).disabled).toBe(true);
    }
  });

  it('downloads the backup and the CSV under the day’s names', async () => {
    store.importJSON(restoreText([record('a', 'Loyer', -42.5)]));
    vi.spyOn(platform, 'now').mockReturnValue(new Date(2025, 2, 5, 23, 30));
    const download = vi.spyOn(platform, 'download').mockImplementation(() => {});
    render(LedgerView);
    await fireEvent.click(screen.getByRole('button', { name: 'Export JSON' }));
    await fireEvent.click(screen.getByRole('button', { name: 'CSV' }));
    expect(download.mock.calls).toEqual([
      [store.exportJSON(), 'application/json', 'tallybook-2025-03-05.json'],
      [
        'Date;Cycle mensuel;Description;Montant;Panier;Sous-catégorie\n2025-03-05;2025 mars;Loyer;-42,50 €;Besoin;Logement',
        'text/csv;charset=utf-8',
        'transactions-2025-03-05.csv',
      ],
    ]);
    expect(message()).toBeNull();
  });

  it('opens the file chooser from "Importer", a button the keyboard reaches even without records', async () => {
    render(LedgerView);
    const button = screen.getByRole<HTMLButtonElement>('button', { name: 'Importer' });
    const open = vi.spyOn(fileField(), 'click').mockImplementation(() => {});
    button.focus();
    expect(document.activeElement).toBe(button);
    await fireEvent.click(button);
    expect(open).toHaveBeenCalledTimes(1);
  });

  const failing = (error: Error) => () => {
    throw error;
  };

  it.each([
    ['the backup', 'Export JSON', () => vi.spyOn(store, 'exportJSON'), new RangeError('Maximum call stack size exceeded')],
    ['the CSV', 'CSV', () => vi.spyOn(platform, 'download'), new Error('mémoire insuffisante')],
  ])('says so when %s cannot be exported', async (_, button, spy, error) => {
    store.importJSON(restoreText([record('a', 'Loyer', -42.5)]));
    spy().mockImplementation(failing(error));
    render(LedgerView);
    await fireEvent.click(screen.getByRole('button', { name: button }));
    expect(message()).toBe(`Export impossible : ${error.message}`);
  });
});

describe('restore points before a restore or a reset', () => {
  const keep = () => vi.mocked(RestorePointArchive.prototype.keep);
  const ids = () => store.transactions.map((t) => t.id);
  const clickReset = async () => {
    await fireEvent.click(screen.getByRole('button', { name: 'Réinitialiser depuis le seed' }));
    await vi.advanceTimersByTimeAsync(0);
  };

  beforeEach(() => {
    store.importJSON(restoreText([record('a', 'A', -1)]));
  });

  it.each([
    ['restore', () => chooseFile(restoreText([record('r', 'R', 1)])), 'avant restauration', ['r']],
    ['reset', clickReset, 'avant réinitialisation', []],
  ])('%s keeps one of the data as they were, then changes them', async (_, action, cause, after) => {
    vi.spyOn(platform, 'confirm').mockReturnValue(true);
    render(LedgerView);
    await action();
    const [text, facts] = keep().mock.calls[0];
    expect(JSON.parse(text).transactions.map((t: Transaction) => t.id)).toEqual(['a']);
    expect(facts).toMatchObject({ cause, count: 1 });
    expect(ids()).toEqual(after);
  });

  it.each([
    [true, []],
    [false, ['a']],
  ])('when none could be kept, says why and goes on only when told to (%s)', async (answer, after) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    keep().mockRejectedValue(new DOMException('Quota dépassé', 'QuotaExceededError'));
    const confirm = vi.spyOn(platform, 'confirm').mockReturnValueOnce(true).mockReturnValueOnce(answer);
    render(LedgerView);
    await clickReset();
    expect(confirm).toHaveBeenLastCalledWith(
      'Aucun point de restauration n’a pu être enregistré (Quota dépassé). Continuer quand même ?',
    );
    expect(ids()).toEqual(after);
    expect(message()).toBe(answer ? 'Réinitialisé depuis le seed.' : null);
  });

  it('a bad backup costs no restore point', async () => {
    vi.spyOn(platform, 'confirm').mockReturnValue(true);
    render(LedgerView);
    await chooseFile('{}');
    expect(keep()).not.toHaveBeenCalled();
  });
});
