import 'fake-indexeddb/auto';
import { render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { store } from '../../store';
import RootLayout from './RootLayout.svelte';

const frame = vi.hoisted(() => ({ fails: false }));
vi.mock('./Frame.svelte', async (original) => {
  const Frame = ((await original()) as { default: (...args: unknown[]) => unknown }).default;
  return {
    default: (...args: unknown[]) => {
      if (frame.fails) throw new Error('boom');
      return Frame(...args);
    },
  };
});

afterEach(() => vi.restoreAllMocks());

describe('RootLayout', () => {
  it('shows only the loading text until the store is ready, then the dashboard', async () => {
    let finish!: () => void;
    const gate = new Promise<void>((resolve) => (finish = resolve));
    const load = store.init.bind(store);
    const init = vi.spyOn(store, 'init').mockImplementation(() => gate.then(load));
    render(RootLayout, { path: '/' });
    expect(document.body.textContent?.trim()).toBe('Chargement…');
    expect(screen.queryAllByRole('button')).toEqual([]);

    finish();
    expect(await screen.findByText('Tableau de bord')).toBeTruthy();
    expect(init).toHaveBeenCalledTimes(1);
  });

  it('answers any other path with the 404 page and logs it', async () => {
    await store.init();
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(RootLayout, { path: '/historique' });
    expect(screen.getByRole('heading').textContent).toBe('404');
    expect(screen.getByText('Not Found')).toBeTruthy();
    expect(log).toHaveBeenCalledWith(expect.objectContaining({ message: '404 Not Found: /historique' }));
  });

  it('shows the 500 page and logs the error when the page fails to build', async () => {
    await store.init();
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    frame.fails = true;
    render(RootLayout, { path: '/' });
    frame.fails = false;
    expect(screen.getByRole('heading').textContent).toBe('500');
    expect(screen.getByText('Internal Error')).toBeTruthy();
    expect(log).toHaveBeenCalledWith(expect.objectContaining({ message: 'boom' }));
  });
});
