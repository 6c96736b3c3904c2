import 'fake-indexeddb/auto';
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { store } from '../../store';
import EntryForm from './EntryForm.svelte';

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const submitButton = () => screen.getByRole('button', { name: /Enregistr/ }) as HTMLButtonElement;
const direction = () => screen.getByRole('button', { name: 'Inverser le sens (entrée / sortie)' });
const basket = (name: string) => screen.getByRole('button', { name });
const cycleCaption = () => screen.getByTestId('cycle').textContent;

async function type(label: string, value: string) {
  await fireEvent.input(field(label), { target: { value } });
}

let add: MockInstance<typeof store.add>;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(new Date(2025, 2, 27, 10));
  add = vi.spyOn(store, 'add').mockImplementation(() => {});
  render(EntryForm);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('EntryForm', () => {
  it('starts as an expense in "Envie" dated today, in the cycle of today', () => {
    expect(basket('Envie').getAttribute('aria-pressed')).toBe('true');
    expect(field('Sous-catégorie').value).toBe('Restaurant divers');
    expect(field('Date').value).toBe('2025-03-27');
    expect(cycleCaption()).toBe('2025 Avril');
    expect(direction().textContent).toBe('−');
    expect(screen.getByText('Dépense')).toBeTruthy();
    expect(submitButton().disabled).toBe(true);
    expect(submitButton().textContent?.trim()).toBe('Enregistrer la dépense');
  });

  it('tints the selected basket with its colour', async () => {
    await fireEvent.click(basket('Besoin'));
    const style = basket('Besoin').style;
    expect([style.borderColor, style.color, style.backgroundColor]).toEqual([
      'rgb(59, 130, 246)',
      'rgb(59, 130, 246)',
      'rgba(59, 130, 246, 0.133)',
    ]);
    expect(basket('Envie').getAttribute('style') ?? '').toBe('');
  });

  it.each([
    ['Revenus', 'Salaire', '+', 'Entrée d’argent'],
    ['Besoin', 'Logement', '−', 'Dépense'],
    ['Épargne', 'Investissement', '−', 'Dépense'],
  ])('choosing %s fills %s and sets the direction %s', async (name, first, sign, caption) => {
    await fireEvent.click(direction());
    await type('Sous-catégorie', 'à la main');
    await fireEvent.click(basket(name));
    expect(field('Sous-catégorie').value).toBe(first);
    expect(direction().textContent).toBe(sign);
    expect(screen.getByText(caption)).toBeTruthy();
  });

  it('offers the selected basket’s sub-categories as suggestions', async () => {
    await fireEvent.click(basket('Développement'));
    const list = document.getElementById(field('Sous-catégorie').getAttribute('list')!)!;
    expect([...list.querySelectorAll('option')].map((o) => o.value)).toEqual(['Formation', 'Coaching', 'IT']);
  });

  it('toggling the direction keeps the basket and the sub-category', async () => {
    await fireEvent.click(direction());
    expect(direction().textContent).toBe('+');
    expect(screen.getByText('Entrée d’argent')).toBeTruthy();
    expect(basket('Envie').getAttribute('aria-pressed')).toBe('true');
    expect(field('Sous-catégorie').value).toBe('Restaurant divers');
  });

  it.each([
    ['   ', '12', false],
    ['Loyer', '', false],
    ['Loyer', '0,01', true],
    ['Loyer', '12,50', true],
  ])('description %j with amount %j: submit enabled %s', async (description, amount, enabled) => {
    await type('Description', description);
    await type('Montant', amount);
    expect(submitButton().disabled).toBe(!enabled);
  });

  it('is a text field with the decimal keypad, so that a comma reaches the page', () => {
    expect([field('Montant').type, field('Montant').inputMode, field('Montant').placeholder]).toEqual(['text', 'decimal', '0,00']);
  });

  it.each(['12,', 'abc', '12,505', '1e3', '0', '0,00', '-5', '12,50 €'])(
    'says why %j is refused instead of only disabling the button',
    async (amount) => {
      await type('Description', 'Loyer');
      await type('Montant', amount);
      expect(submitButton().disabled).toBe(true);
      expect(screen.getByText('Montant invalide')).toBeTruthy();
      expect(field('Montant').getAttribute('aria-invalid')).toBe('true');
      await type('Montant', '  ');
      expect(screen.queryByText('Montant invalide')).toBeNull();
    },
  );

  it.each([
    [false, '12,50', -12.5],
    [true, '12.5', 12.5],
    [false, '1 234,50', -1234.5],
    [false, '1\u00a0234,5', -1234.5],
    [true, '1\u202f234,50', 1234.5],
    [false, '0,99', -0.99],
  ])('income %s, amount %j: builds the record with montant %s', async (income, amount, montant) => {
    if (income) await fireEvent.click(direction());
    await type('Montant', amount);
    await type('Description', '  Courses du soir  ');
    await type('Sous-catégorie', '  Sortie ');
    await fireEvent.click(submitButton());
    expect(add).toHaveBeenCalledTimes(1);
    const record = add.mock.calls[0][0];
    expect(Object.keys(record)).toEqual(['date', 'cycle', 'description', 'montant', 'panier', 'sousCategorie']);
    expect(record).toEqual({
      date: '2025-03-27',
      cycle: '2025 avril',
      description: 'Courses du soir',
      montant,
      panier: 'Envie',
      sousCategorie: 'Sortie',
    });
    expect(screen.queryByText('Montant invalide')).toBeNull();
  });

  it('stores "Autre" for a blank sub-category and an empty cycle for a cleared date', async () => {
    await type('Sous-catégorie', ' ');
    await type('Date', '');
    expect(cycleCaption()).toBe('');
    await type('Montant', '4');
    await type('Description', 'Café');
    await fireEvent.submit(field('Description').form!);
    expect(add.mock.calls[0][0]).toMatchObject({ date: '', cycle: '', sousCategorie: 'Autre' });
  });

  it('follows the date with the cycle caption', async () => {
    await type('Date', '2024-12-27');
    expect(cycleCaption()).toBe('2025 Janvier');
    await type('Date', '2025-08-26');
    expect(cycleCaption()).toBe('2025 Août');
  });

  it('labels the caption and the record with the chosen start day', async () => {
    store.importJSON(JSON.stringify({ transactions: [], config: { cibles: {}, jourDebutCycle: 1 } }));
    try {
      await type('Date', '2025-03-28');
      expect(cycleCaption()).toBe('2025 Mars');
      await type('Montant', '4');
      await type('Description', 'Café');
      await fireEvent.submit(field('Description').form!);
      expect(add.mock.calls[0][0]).toMatchObject({ date: '2025-03-28', cycle: '2025 mars' });
    } finally {
      store.importJSON('{"transactions": []}');
    }
  });

  it('clears only the amount and description after submitting and confirms for 1600 ms', async () => {
    await fireEvent.click(basket('Besoin'));
    await fireEvent.click(direction());
    await type('Sous-catégorie', ' Loyer ');
    await type('Date', '2025-03-01');
    await type('Montant', '800');
    await type('Description', 'Loyer mars');
    await fireEvent.click(submitButton());

    expect(field('Montant').value).toBe('');
    expect(field('Description').value).toBe('');
    expect(basket('Besoin').getAttribute('aria-pressed')).toBe('true');
    expect(field('Sous-catégorie').value).toBe(' Loyer ');
    expect(field('Date').value).toBe('2025-03-01');
    expect(direction().textContent).toBe('+');
    expect(submitButton().textContent?.trim()).toBe('✓ Enregistré');
    expect(submitButton().disabled).toBe(true);

    // A second entry 1000 ms later does not extend the first confirmation.
    await vi.advanceTimersByTimeAsync(1000);
    await type('Montant', '5');
    await type('Description', 'Frais');
    await fireEvent.click(submitButton());
    await vi.advanceTimersByTimeAsync(599);
    expect(submitButton().textContent?.trim()).toBe('✓ Enregistré');
    await vi.advanceTimersByTimeAsync(1);
    expect(submitButton().textContent?.trim()).toBe('Enregistrer la dépense');
  });

  it('does nothing on submission while the form is not valid', async () => {
    await type('Montant', '10');
    await fireEvent.submit(field('Description').form!);
    expect(add).not.toHaveBeenCalled();
  });
});
