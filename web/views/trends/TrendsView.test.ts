import 'fake-indexeddb/auto';
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG, MOIS, type Transaction } from '../../domain';
import { store } from '../../store';
import TrendsView from './TrendsView.svelte';

// jsdom measures no sizes; the charts then draw at their default width.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

let n = 0;
function tx(cycle: string, panier: string, montant: number, sousCategorie = 'Autre'): Transaction {
  return { id: String(++n), date: '', cycle, description: 'x', montant, panier, sousCategorie };
}

const HISTORY = [
  tx('2025 janvier', 'Revenus', 2000),
  tx('2025 janvier', 'Besoin', -700, 'Logement'),
  tx('2025 janvier', 'Envie', -500, 'Sortie'),
  tx('2025 février', 'Envie', -80, 'Sortie'),
  tx('2025 mars', 'Revenus', 1000),
  tx('2025 mars', 'Épargne', -400),
  tx('2025 mars', 'Envie', -120, 'Shopping'),
  tx('2025 mars', 'Envie', 20, 'Shopping'),
];

function show(transactions: Transaction[]) {
  store.restore({ ...store.document(), transactions });
  const onopen = vi.fn();
  render(TrendsView, { onopen });
  return onopen;
}

const chart = (name: string) => screen.getByRole('group', { name: new RegExp(`^${name}`) });
const columns = (name: string) => within(chart(name)).getAllByRole('button');
/** The rows of a chart's table of figures, opened as a user would. */
async function tableRows(title: string): Promise<(string | null)[][]> {
  const card = screen.getByRole('region', { name: title });
  if (!within(card).queryByRole('table')) await fireEvent.click(within(card).getByText('Voir les chiffres'));
  const table = await within(card).findByRole('table', { name: title });
  return [...table.querySelectorAll('tr')].map((tr) => [...tr.children].map((cell) => cell.textContent));
}

beforeEach(() => store.setTargets({ ...DEFAULT_CONFIG.cibles }));
afterEach(() => vi.restoreAllMocks());

describe('TrendsView', () => {
  it.each([
    ['no data', []],
    ['one cycle', [tx('2025 mars', 'Revenus', 100)]],
    ['one labelled cycle and unlabelled records', [tx('2025 mars', 'Revenus', 100), tx('', 'Envie', -5)]],
  ])('shows the empty state with %s', (_, transactions) => {
    show(transactions);
    expect(screen.getByText('Pas encore assez de cycles pour une tendance.')).toBeTruthy();
    expect(screen.queryByRole('group')).toBeNull();
  });

  it('tabulates the dashboard figures of every cycle, no rate without income', async () => {
    show(HISTORY);
    expect(await tableRows("Revenus, dépenses et taux d'épargne")).toEqual([
      ['Cycle', 'Revenus', 'Dépenses', "Taux d'épargne"],
      ['2025 Janvier', '2\u202f000 €', '1\u202f200 €', '0 %'],
      ['2025 Février', '0 €', '80 €', '— (sans revenu)'],
      ['2025 Mars', '1\u202f000 €', '100 €', '40 %'],
    ]);
    expect((await tableRows('Paniers et cibles'))[3]).toEqual([
      '2025 Mars',
      '0 % du revenu (0 € / cible 350 €)',
      '10 % du revenu (100 € / cible 200 €)',
      '0 % du revenu (0 € / cible 100 €)',
      '40 % du revenu (400 € / cible 350 €)',
    ]);
    expect((await tableRows('Paniers et cibles'))[2][2]).toBe('80 €, sans revenu');
  });

  it('shows a cycle’s figures on focus, moves with the arrows and opens the cycle on Enter or click', async () => {
    const onopen = show(HISTORY);
    const name = 'Revenus, dépenses';
    const [janvier, fevrier, mars] = columns(name);
    expect([janvier, fevrier, mars].map((c) => c.getAttribute('tabindex'))).toEqual(['-1', '-1', '0']);
    expect(mars.getAttribute('aria-label')).toBe(
      "2025 Mars : Revenus 1\u202f000 €, Dépenses 100 €, Taux d'épargne 40 %",
    );

    mars.focus();
    await fireEvent.keyDown(mars, { key: 'ArrowLeft' });
    expect(document.activeElement).toBe(fevrier);
    expect(screen.getByRole('tooltip').textContent).toContain("Taux d'épargne — (sans revenu)");
    await fireEvent.keyDown(fevrier, { key: 'Home' });
    await fireEvent.keyDown(janvier, { key: 'Enter' });
    expect(onopen).toHaveBeenLastCalledWith('2025 janvier');
    await fireEvent.click(columns('Paniers et cibles')[1]);
    expect(onopen).toHaveBeenLastCalledWith('2025 février');
  });

  it('follows a chosen sub-category against the average of the shown cycles', async () => {
    show(HISTORY);
    const picker = screen.getByRole('combobox', { name: 'Catégorie suivie' }) as HTMLSelectElement;
    expect([...picker.options].map((o) => o.textContent)).toEqual([
      'Besoin', 'Envie', 'Développement', 'Épargne', 'Logement', 'Shopping', 'Sortie',
    ]);
    expect((await tableRows('Catégorie au fil des cycles')).slice(1)).toEqual([
      ['2025 Janvier', '500 €'], ['2025 Février', '80 €'], ['2025 Mars', '100 €'], ['Moyenne', '227 €'],
    ]);
    await fireEvent.change(picker, { target: { value: 'Envie\nShopping' } });
    expect((await tableRows('Catégorie au fil des cycles')).slice(1)).toEqual([
      ['2025 Janvier', '0 €'], ['2025 Février', '0 €'], ['2025 Mars', '120 €'], ['Moyenne', '40 €'],
    ]);
  });

  it('shows the last 12 cycles unless told otherwise', async () => {
    const cycles = Array.from({ length: 30 }, (_, i) => `${2023 + Math.floor(i / 12)} ${MOIS[i % 12]}`);
    show(cycles.map((cycle) => tx(cycle, 'Revenus', 100)));
    const count = () => columns('Revenus, dépenses').length;
    expect(count()).toBe(12);
    expect(columns('Revenus, dépenses')[0].getAttribute('aria-label')).toMatch(/^2024 Juillet :/);
    const period = screen.getByRole('combobox', { name: 'Période' });
    for (const [value, expected] of [['6', 6], ['24', 24], ['0', 30]] as const) {
      await fireEvent.change(period, { target: { value } });
      expect(count()).toBe(expected);
    }
    // Three charts of up to 30 cycles each take a while on jsdom.
  }, 20_000);
});
