import 'fake-indexeddb/auto';
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../../domain';
import { platform } from '../../platform';
import { LocalDatabase } from '../../store';
import RootLayout from './RootLayout.svelte';

afterEach(() => vi.restoreAllMocks());

it('says the data could not be read, writes nothing, and shows the budget once “Réessayer” reads it', async () => {
  vi.spyOn(platform, 'now').mockReturnValue(new Date(2025, 3, 10));
  const salary = { id: 's', date: '2025-04-01', cycle: '2025 avril', description: 'Salaire', montant: 2000, panier: 'Revenus', sousCategorie: 'Salaire' };
  await new LocalDatabase().save({ version: 1, transactions: [salary], config: DEFAULT_CONFIG, importedHashes: [] });
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const refused = () => Promise.reject(new DOMException('lecture refusée', 'UnknownError'));
  const load = vi.spyOn(LocalDatabase.prototype, 'load').mockImplementationOnce(refused).mockImplementationOnce(refused);
  const save = vi.spyOn(LocalDatabase.prototype, 'save');

  render(RootLayout, { path: '/' });
  const failure = () => screen.findByRole('heading', { name: 'Lecture des données impossible' });
  await failure();
  expect(screen.queryByRole('button', { name: /Saisie/ })).toBeNull();

  // A retry that fails again says so again.
  await fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
  await failure();
  expect(load).toHaveBeenCalledTimes(2);

  await fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
  await screen.findByText('Épargne nette');
  expect(screen.getByRole('main').textContent).toMatch(/Revenus\s*2\s000\s€/);
  expect(screen.queryByText('Lecture des données impossible')).toBeNull();
  expect(save).not.toHaveBeenCalled();
});
