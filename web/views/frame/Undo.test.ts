import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LocalDatabase, store } from '../../store';
import Undo from './Undo.svelte';

const record = (id: string) => ({ id, date: '2025-03-05', cycle: '2025 mars', description: id, montant: -1, panier: 'Besoin', sousCategorie: 'Logement' });
const ids = () => store.transactions.map((t) => t.id);
const removeId = (id: string) => store.removeMany(store.transactions.filter((t) => t.id === id));
const notice = () => screen.queryByRole('button', { name: 'Annuler' })?.parentElement?.textContent?.trim() ?? null;
type Host = { tallybookUndo?: () => boolean; tallybookRedo?: () => boolean };

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(LocalDatabase.prototype, 'save').mockResolvedValue();
  store.importJSON(JSON.stringify({ transactions: [record('a'), record('b'), record('c')] }));
  store.undo(); // no notice left from setting up
  store.redo();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('the notice after a destructive change', () => {
  it('offers "Annuler", which brings the data back and closes it', async () => {
    render(Undo);
    expect(notice()).toBeNull();
    store.removeMany(store.transactions.slice(0, 2));
    await vi.advanceTimersByTimeAsync(0);
    expect(notice()).toBe('2 opérations supprimées — Annuler');
    await fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(ids()).toEqual(['a', 'b', 'c']);
    expect(notice()).toBeNull();
  });

  it('stays 10 s, and goes at once on a change that destroys nothing', async () => {
    render(Undo);
    removeId('a');
    await vi.advanceTimersByTimeAsync(9999);
    expect(notice()).toBe('1 opération supprimée — Annuler');
    await vi.advanceTimersByTimeAsync(1);
    expect(notice()).toBeNull();

    removeId('b');
    await vi.advanceTimersByTimeAsync(0);
    expect(notice()).not.toBeNull();
    store.setTargets({ Besoin: 1 });
    await vi.advanceTimersByTimeAsync(0);
    expect(notice()).toBeNull();
  });
});

describe('shortcuts', () => {
  function focusOn(html: string): HTMLElement {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    document.body.append(holder);
    const element = holder.firstElementChild as HTMLElement;
    element.focus();
    return element;
  }

  it.each([
    ['the page', '', true],
    ['a button', '<button>x</button>', true],
    ['a checkbox', '<input type="checkbox">', true],
    ['a drop-down list', '<select><option>x</option></select>', true],
    ['a text field', '<input>', false],
    ['an amount field', '<input type="number">', false],
    ['a text area', '<textarea></textarea>', false],
  ])('with focus on %s: page undo %s', async (_, html, forPage) => {
    render(Undo);
    const target = html ? focusOn(html) : document.body;
    removeId('a');
    const key = (init: KeyboardEventInit) => fireEvent.keyDown(target, { ctrlKey: true, ...init });

    await key({ key: 'z' });
    expect(ids()).toEqual(forPage ? ['a', 'b', 'c'] : ['b', 'c']);
    await key({ key: 'Z', shiftKey: true });
    expect(ids()).toEqual(['b', 'c']);
    await key({ key: 'z' });
    await key({ key: 'y' });
    expect(ids()).toEqual(['b', 'c']);
    expect((globalThis as Host).tallybookUndo?.()).toBe(forPage);
    expect(ids()).toEqual(forPage ? ['a', 'b', 'c'] : ['b', 'c']);
    expect((globalThis as Host).tallybookRedo?.()).toBe(forPage);
    expect(ids()).toEqual(['b', 'c']);
  });

  it.each([
    ['z alone', { key: 'z' }],
    ['Ctrl+Alt+Z', { key: 'z', ctrlKey: true, altKey: true }],
    ['Ctrl+A', { key: 'a', ctrlKey: true }],
  ])('%s does nothing', async (_, init) => {
    render(Undo);
    removeId('a');
    await fireEvent.keyDown(document.body, init);
    expect(ids()).toEqual(['b', 'c']);
  });

  it('the host finds no page functions once the frame is gone', () => {
    const { unmount } = render(Undo);
    unmount();
    expect((globalThis as Host).tallybookUndo).toBeUndefined();
  });
});
