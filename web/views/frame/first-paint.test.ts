import 'fake-indexeddb/auto';
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG, type Transaction } from '../../domain';
import { platform } from '../../platform';
import { LocalDatabase, store } from '../../store';
import RootLayout from './RootLayout.svelte';

function record(id: string, cycle: string, montant: number, panier: string): Transaction {
  return { id, date: '2025-04-01', cycle, description: id, montant, panier, sousCategorie: 'Sortie' };
}

afterEach(() => vi.restoreAllMocks());

it('paints the dashboard from the last save, the same as once the document is read, and holds the other tabs', async () => {
  vi.spyOn(platform, 'now').mockReturnValue(new Date(2025, 3, 10));
  await new LocalDatabase().save({
    version: 1,
    transactions: [
      record('salaire', '2025 avril', 2000, 'Revenus'),
      record('loyer', '2025 avril', -800, 'Besoin'),
      record('cinéma', '2025 avril', -12.5, 'Envie'),
      record('mars', '2025 mars', -40, 'Envie'),
    ],
    config: { cibles: { ...DEFAULT_CONFIG.cibles, Envie: 25, Épargne: 30 } },
    importedHashes: [],
  });
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  const load = LocalDatabase.prototype.load;
  vi.spyOn(LocalDatabase.prototype, 'load').mockImplementation(function (this: LocalDatabase) {
    return held.then(() => load.call(this));
  });

  render(RootLayout, { path: '/' });
  await screen.findByText('Épargne nette');
  expect(store.ready).toBe(false);
  const cycle = () => screen.getByRole('combobox', { name: 'Cycle' }) as HTMLSelectElement;
  expect(cycle().disabled).toBe(true);
  const painted = screen.getByRole('main').textContent;
  expect(painted).toMatch(/Revenus\s*2\s000\s€/);

  // Another tab waits for the document.
  await fireEvent.click(screen.getAllByRole('button', { name: /Historique/ })[0]!);
  expect(screen.getByRole('main').getAttribute('aria-busy')).toBe('true');
  await fireEvent.click(screen.getAllByRole('button', { name: /Dashboard/ })[0]!);

  release();
  await waitFor(() => expect(store.ready).toBe(true));
  expect(cycle().disabled).toBe(false);
  expect(screen.getByRole('main').textContent).toBe(painted);
});
