import 'fake-indexeddb/auto';
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG, type Transaction } from '../../domain';
import { platform } from '../../platform';
import { store } from '../../store';
import DashboardView from './DashboardView.svelte';

let n = 0;
function tx(cycle: string, panier: string, montant: number, sousCategorie = 'Autre'): Transaction {
  return { id: String(++n), date: '', cycle, description: 'x', montant, panier, sousCategorie };
}

function show(transactions: Transaction[]) {
  store.restore({ ...store.document(), transactions });
  render(DashboardView);
}

const select = () => screen.getByRole('combobox', { name: 'Cycle' }) as HTMLSelectElement;
const options = () => [...select().options].map((o) => o.textContent);
/** The element holding the value next to a caption (tiles and card rows). */
const valueOf = (caption: string) => screen.getByText(caption).nextElementSibling as HTMLElement;
const emptyState = () => screen.queryByText('Aucune donnée sur ce cycle');

beforeEach(() => {
  vi.spyOn(platform, 'now').mockReturnValue(new Date(2025, 3, 10));
  store.setTargets({ ...DEFAULT_CONFIG.cibles });
});
afterEach(() => vi.restoreAllMocks());

describe('DashboardView cycle choice', () => {
  it('with no data offers only the current cycle, automatically, and the empty state', () => {
    show([]);
    expect(options()).toEqual(['2025 Avril (auto)']);
    expect(emptyState()).not.toBeNull();
    // Its chart is drawn: an emoji needs a font a stock system lacks.
    const card = emptyState()!.parentElement!;
    expect(card.querySelector('svg path')).not.toBeNull();
    expect(card.textContent).not.toMatch(/\p{Extended_Pictographic}/u);
    expect(screen.getByText('Saisis une dépense ou importe un relevé bancaire.')).toBeTruthy();
    expect(screen.queryByText('Revenus')).toBeNull();
  });

  it('takes the current cycle from the chosen start day', () => {
    store.restore({ ...store.document(), transactions: [] });
    store.setCycleStartDay(5);
    try {
      show([]);
      expect(options()).toEqual(['2025 Mai (auto)']);
    } finally {
      store.setCycleStartDay(27);
    }
  });

  it('shows the newest cycle with data when the current one has none', () => {
    show([tx('2025 février', 'Revenus', 100), tx('2025 mars', 'Revenus', 300)]);
    expect(options()).toEqual(['2025 Mars (auto)', '2025 Mars', '2025 Février']);
    expect(valueOf('Revenus').textContent).toBe('300 €');
  });

  it('follows a chosen older cycle and returns to the automatic choice', async () => {
    show([tx('2025 avril', 'Revenus', 2000), tx('2025 mars', 'Revenus', 300)]);
    expect(select().value).toBe('');
    expect(valueOf('Revenus').textContent).toBe('2\u202f000 €');

    await fireEvent.change(select(), { target: { value: '2025 mars' } });
    expect(options()[0]).toBe('2025 Mars (auto)');
    expect(valueOf('Revenus').textContent).toBe('300 €');

    await fireEvent.change(select(), { target: { value: '' } });
    expect(options()[0]).toBe('2025 Avril (auto)');
    expect(valueOf('Revenus').textContent).toBe('2\u202f000 €');
  });

  it('redraws when the store changes', async () => {
    show([tx('2025 mars', 'Revenus', 300)]);
    store.add({ date: '2025-04-10', cycle: '2025 avril', description: 'Café', montant: -4, panier: 'Envie', sousCategorie: 'Sortie' });
    expect(await screen.findByText('2025 Avril (auto)')).toBeTruthy();
    expect(valueOf('Dépenses').textContent).toBe('4 €');
  });
});

describe('DashboardView figures', () => {
  it.each([
    ['exactly 20 %', [tx('2025 avril', 'Revenus', 1000), tx('2025 avril', 'Épargne', -200)], '20 %', 'good'],
    ['19.6 % shown rounded', [tx('2025 avril', 'Revenus', 1000), tx('2025 avril', 'Épargne', -196)], '20 %', 'middling'],
    ['0 %', [tx('2025 avril', 'Revenus', 1000)], '0 %', 'middling'],
    ['negative', [tx('2025 avril', 'Revenus', 1000), tx('2025 avril', 'Hors budget', 50, 'Utilisation épargne')], '-5 %', 'bad'],
  ])('savings rate %s', (_, transactions, text, judgement) => {
    show(transactions);
    expect(valueOf("Taux d'épargne").textContent).toBe(text);
    expect(valueOf("Taux d'épargne").className).toContain(judgement);
  });

  it('colours the tiles and the month cards', () => {
    show([tx('2025 avril', 'Revenus', 1000), tx('2025 avril', 'Besoin', -1200, 'Logement')]);
    expect(valueOf('Revenus').className).toContain('revenus');
    expect(valueOf('Dépenses').className).toContain('envies');
    expect(valueOf('Épargne nette').textContent).toBe('+0 €');
    expect(valueOf('Épargne nette').className).toContain('good');
    expect(valueOf('Utilisée').textContent).toBe('0 €');
    expect(valueOf('Utilisée').className).toContain('bad');
    expect(valueOf("Capacité d'épargne").textContent).toBe('−200 €');
    expect(valueOf("Capacité d'épargne").className).toContain('bad');
    expect(valueOf('Variation compte').className).toContain('bad');
  });

  it('clamps the bars and the target marker to their track', () => {
    store.setTargets({ Besoin: 120, Envie: 20, Développement: 10, Épargne: 35 });
    show([
      tx('2025 avril', 'Revenus', 100),
      tx('2025 avril', 'Besoin', -140),
      tx('2025 avril', 'Hors budget', 20, 'Utilisation épargne'),
    ]);
    const lines = screen.getAllByTestId('budget-line');
    expect(lines.map((l) => l.querySelector('span')?.textContent)).toEqual(['Besoin', 'Envie', 'Développement', 'Épargne']);
    const fill = (i: number) => (lines[i].querySelector('.fill') as HTMLElement).style.width;
    const marker = (i: number) => (lines[i].querySelector('.marker') as HTMLElement).style.left;
    expect([fill(0), marker(0)]).toEqual(['100%', '100%']);
    expect([fill(1), marker(1)]).toEqual(['0%', '20%']);
    expect(fill(3)).toBe('0%');
    expect(lines[0].textContent).toContain('/ 120 €');
    const badge = lines[0].querySelector('.badge')!;
    expect([badge.textContent, badge.className.includes('bad')]).toEqual(['+20 €', true]);
  });

  it.each([
    ['taxes paid', [-400], true],
    ['no taxes', [], false],
    ['taxes that cancel out', [-400, 400], false],
  ])('shows the "Impôts" row only for %s', (_, amounts, shown) => {
    show([tx('2025 avril', 'Revenus', 1000), ...amounts.map((m) => tx('2025 avril', 'Impôts', m))]);
    const rows = [...screen.getByText('Bilan du mois').parentElement!.querySelectorAll('.row')];
    const captions = rows.map((r) => r.firstElementChild?.textContent);
    expect(captions).toEqual(
      shown ? ["Capacité d'épargne", 'Impôts', 'Variation compte'] : ["Capacité d'épargne", 'Variation compte'],
    );
  });

  it('lists the top spending against the largest, and hides the card without spending', () => {
    show([
      tx('2025 avril', 'Envie', -50, 'Sortie'),
      tx('2025 avril', 'Besoin', -200, 'Logement'),
    ]);
    const card = screen.getByText('Top dépenses').parentElement!;
    const labels = [...card.querySelectorAll('.label')].map((l) => l.textContent);
    const widths = [...card.querySelectorAll<HTMLElement>('.fill')].map((f) => f.style.width);
    expect(labels).toEqual(['Logement', 'Sortie']);
    expect(widths).toEqual(['100%', '25%']);
  });

  it('shows no top spending card for a cycle with only income', () => {
    show([tx('2025 avril', 'Revenus', 1000)]);
    expect(screen.queryByText('Top dépenses')).toBeNull();
    expect(valueOf('Dépenses').textContent).toBe('0 €');
  });

  it('shows wrong-shaped restored records as text without failing', () => {
    const odd = { id: 'z', date: 5, cycle: '2025 avril', description: 7, montant: '-12', panier: 'Envie', sousCategorie: 42 };
    show([odd as unknown as Transaction]);
    expect(valueOf('Dépenses').textContent).toBe('12 €');
    expect(screen.getByText('42')).toBeTruthy();
  });
});

describe('the first start', () => {
  const intro = () => screen.queryByRole('region', { name: 'Comment ça marche' });

  beforeAll(() => store.init());
  beforeEach(() => localStorage.clear());

  it('leads to Saisie and Import from the empty dashboard', async () => {
    store.restore({ ...store.document(), transactions: [] });
    const ongo = vi.fn();
    render(DashboardView, { ongo });
    await fireEvent.click(screen.getByRole('button', { name: 'Saisir une opération' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Importer un relevé' }));
    expect(ongo.mock.calls).toEqual([['saisie'], ['import']]);
  });

  it('explains the baskets, their targets and the cycle until dismissed, for good', async () => {
    store.restore({ ...store.document(), transactions: [] });
    const ongo = vi.fn();
    const first = render(DashboardView, { ongo });
    expect(intro()?.textContent).toContain('Besoin 35 %, Envie 20 %, Développement 10 %, Épargne 35 %');
    expect(intro()?.textContent).toContain('du 27 d’un mois au 26 du suivant');
    await fireEvent.click(screen.getByRole('button', { name: 'Changer les cibles ou le jour' }));
    expect(ongo).toHaveBeenCalledWith('reglages');
    await fireEvent.click(screen.getByRole('button', { name: 'Compris' }));
    expect(intro()).toBeNull();
    first.unmount();
    render(DashboardView);
    expect(intro()).toBeNull();
  });

  it('says nothing of it once the budget holds records', () => {
    show([tx('2024 mars', 'Envie', -5)]);
    expect(intro()).toBeNull();
  });
});
