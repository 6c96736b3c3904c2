import 'fake-indexeddb/auto';
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cycleStartDay, type Transaction } from '../../domain';
import { platform } from '../../platform';
import { LocalDatabase, store } from '../../store';
import { mayLeave } from '../shared/leave-guard';
import SettingsView from './SettingsView.svelte';

const field = (basket: string) => screen.getByLabelText(basket) as HTMLInputElement;
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const daySelect = () => screen.getByLabelText('Jour de début du cycle') as HTMLSelectElement;
const text = (pattern: RegExp) => screen.queryByText(pattern)?.textContent ?? null;

async function type(basket: string, value: string) {
  await fireEvent.input(field(basket), { target: { value } });
}

const dated = (id: string, date: string, cycle: string): Transaction =>
  ({ id, date, cycle, description: id, montant: -1, panier: 'Envie', sousCategorie: 'Sortie' });

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  vi.spyOn(platform, 'now').mockReturnValue(new Date(2025, 2, 10));
  vi.spyOn(LocalDatabase.prototype, 'save').mockResolvedValue();
  store.importJSON('{"transactions": []}');
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('targets', () => {
  it('shows the stored targets, a total of 100 and no note', () => {
    render(SettingsView);
    expect(['Besoin', 'Envie', 'Développement', 'Épargne'].map((b) => field(b).value)).toEqual(['35', '20', '10', '35']);
    expect(text(/^Total/)).toBe('Total : 100 %');
    expect(text(/répartir|de trop/)).toBeNull();
  });

  it.each([
    ['17,5', 'Total : 97,5 %', '2,5 % du revenu reste à répartir.'],
    ['30', 'Total : 110 %', '10 % de trop : les cibles dépassent le revenu.'],
    ['20', 'Total : 100 %', null],
  ])('follows "%s" in Envie live: %s', async (envie, total, note) => {
    render(SettingsView);
    await type('Envie', envie);
    expect(text(/^Total/)).toBe(total);
    expect(text(/répartir|de trop/)).toBe(note);
  });

  it('stores the typed targets and keeps the ones of other baskets a backup carried', async () => {
    store.importJSON(JSON.stringify({ transactions: [], config: { cibles: { Besoin: 35, Impôts: 5, Envie: 20, Développement: 10, Épargne: 35 } } }));
    render(SettingsView);
    await type('Besoin', '40');
    await type('Épargne', '12,5');
    await fireEvent.click(button('Enregistrer'));
    expect(store.config.cibles).toEqual({ Besoin: 40, Impôts: 5, Envie: 20, Développement: 10, Épargne: 12.5 });
    expect(screen.getByRole('status').textContent).toBe('Cibles enregistrées.');
  });

  it.each(['-5', '101', 'abc', '', '17,55'])('refuses "%s" inline and stores nothing', async (typed) => {
    const setTargets = vi.spyOn(store, 'setTargets');
    render(SettingsView);
    await type('Développement', typed);
    expect(field('Développement').getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByText('Entre 0 et 100, entier ou une décimale (ex. 17,5).')).toBeTruthy();
    expect(button('Enregistrer').disabled).toBe(true);
    await fireEvent.submit(field('Besoin').form!);
    expect(setTargets).not.toHaveBeenCalled();
  });

  it('puts back and stores 35 / 20 / 10 / 35', async () => {
    store.setTargets({ Besoin: 50, Envie: 50, Développement: 0, Épargne: 0 });
    render(SettingsView);
    await type('Envie', 'x');
    await fireEvent.click(button('Valeurs par défaut'));
    expect(['Besoin', 'Envie', 'Développement', 'Épargne'].map((b) => field(b).value)).toEqual(['35', '20', '10', '35']);
    expect(store.config.cibles).toEqual({ Besoin: 35, Envie: 20, Développement: 10, Épargne: 35 });
    expect(screen.queryByText(/Entre 0 et 100/)).toBeNull();
  });
});

describe('cycle start day', () => {
  it('offers days 1 to 28 only, the stored one chosen, and nothing to apply yet', () => {
    render(SettingsView);
    expect([...daySelect().options].map((o) => o.value)).toEqual(Array.from({ length: 28 }, (_, i) => String(i + 1)));
    expect(daySelect().value).toBe('27');
    expect(button('Appliquer').disabled).toBe(true);
  });

  it.each([
    ['27', 'Cycle en cours (2025 Mars) : du 27 février 2025 au 26 mars 2025'],
    ['1', 'Cycle en cours (2025 Mars) : du 1er mars 2025 au 31 mars 2025'],
    ['10', 'Cycle en cours (2025 Avril) : du 10 mars 2025 au 9 avril 2025'],
  ])('previews the current cycle for day %s', async (day, preview) => {
    render(SettingsView);
    await fireEvent.change(daySelect(), { target: { value: day } });
    expect(text(/^Cycle en cours/)?.replace(/\s+/g, ' ')).toBe(preview);
  });

  it('asks with the number of dated records, then relabels them', async () => {
    const confirm = vi.spyOn(platform, 'confirm').mockReturnValue(true);
    const keep = vi.spyOn(store, 'keepRestorePoint').mockResolvedValue();
    store.restore({ ...store.document(), transactions: [dated('a', '2025-03-28', '2025 avril'), dated('b', 'hier', 'x'), dated('c', '2025-03-01', '2025 mars')] });
    render(SettingsView);
    await fireEvent.change(daySelect(), { target: { value: '1' } });
    await fireEvent.click(button('Appliquer'));
    expect(confirm).toHaveBeenCalledWith('Recalculer les cycles de 2 opérations ?');
    // The labels change only once a restore point of the old ones is kept.
    expect(keep).toHaveBeenCalledWith('avant recalcul des cycles');
    await vi.waitFor(() => expect(store.transactions.map((t) => t.cycle)).toEqual(['2025 mars', 'x', '2025 mars']));
    expect(cycleStartDay(store.config)).toBe(1);
    expect(screen.getByRole('status').textContent).toBe('Cycles recalculés.');
    expect(button('Appliquer').disabled).toBe(true);
  });

  it('changes nothing when the question is declined', async () => {
    vi.spyOn(platform, 'confirm').mockReturnValue(false);
    store.restore({ ...store.document(), transactions: [dated('a', '2025-03-28', '2025 avril')] });
    render(SettingsView);
    await fireEvent.change(daySelect(), { target: { value: '1' } });
    await fireEvent.click(button('Appliquer'));
    expect(store.transactions.map((t) => t.cycle)).toEqual(['2025 avril']);
    expect(cycleStartDay(store.config)).toBe(27);
  });

  it('applies at once without records to relabel', async () => {
    const confirm = vi.spyOn(platform, 'confirm');
    render(SettingsView);
    await fireEvent.change(daySelect(), { target: { value: '15' } });
    await fireEvent.click(button('Appliquer'));
    expect(confirm).not.toHaveBeenCalled();
    expect(cycleStartDay(store.config)).toBe(15);
  });
});

describe('leaving with changes not saved', () => {
  it.each<[string, () => Promise<void>]>([
    ['a typed target', () => type('Envie', '25')],
    ['a start day not applied', () => fireEvent.change(daySelect(), { target: { value: '15' } }).then(() => {})],
  ])('asks first after %s, and the answer decides', async (_, change) => {
    const confirm = vi.spyOn(platform, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    render(SettingsView);
    expect(mayLeave()).toBe(true);
    expect(confirm).not.toHaveBeenCalled();
    await change();
    expect([mayLeave(), mayLeave()]).toEqual([false, true]);
    expect(confirm).toHaveBeenCalledWith('Tes changements des Réglages ne sont pas enregistrés. Les abandonner ?');
  });

  it('leaves without a question once the targets are saved, and once the view is gone', async () => {
    const confirm = vi.spyOn(platform, 'confirm');
    const view = render(SettingsView);
    await type('Envie', '25');
    await type('Épargne', '30');
    await fireEvent.click(button('Enregistrer'));
    expect(mayLeave()).toBe(true);
    await type('Envie', '5');
    view.unmount();
    expect(mayLeave()).toBe(true);
    expect(confirm).not.toHaveBeenCalled();
  });
});
