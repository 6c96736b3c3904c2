import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { platform } from '../../platform';
import { LocalDatabase, RestorePointArchive, store, type RestorePoint } from '../../store';
import RestorePoints from './RestorePoints.svelte';

const record = (id: string) => ({ id, date: '2025-03-05', cycle: '2025 mars', description: id, montant: -1, panier: 'Besoin', sousCategorie: 'Logement' });
const TAKEN = new Date(2026, 11, 15, 9, 5).getTime();
const POINTS: RestorePoint[] = [
  { id: 3, readable: true, takenAt: TAKEN, cause: 'avant import (remplacement)', count: 1 },
  { id: 2, readable: false },
  { id: 1, readable: true, takenAt: TAKEN - 86_400_000, cause: 'avant restauration', count: 2 },
];
const items = () => screen.getAllByRole('listitem').map((item) => item.textContent?.replace(/\s+/g, ' ').trim());
const ids = () => store.transactions.map((t) => t.id);

beforeEach(() => {
  vi.spyOn(LocalDatabase.prototype, 'save').mockResolvedValue();
  vi.spyOn(RestorePointArchive.prototype, 'list').mockResolvedValue(POINTS);
  vi.spyOn(RestorePointArchive.prototype, 'keep').mockResolvedValue();
  store.importJSON(JSON.stringify({ transactions: [record('now')] }));
});
afterEach(() => vi.restoreAllMocks());

async function shown() {
  render(RestorePoints);
  await vi.waitFor(() => expect(screen.getByText('Points de restauration (3)')).toBeTruthy());
}

describe('RestorePoints', () => {
  it('lists date and time, cause and count, newest first; an unreadable one without a button', async () => {
    await shown();
    expect(items()).toEqual([
      '15/12/2026 à 09:05 · avant import (remplacement) · 1 opération Restaurer',
      'Point de restauration illisible',
      '14/12/2026 à 09:05 · avant restauration · 2 opérations Restaurer',
    ]);
    expect(screen.getAllByRole('button', { name: 'Restaurer' })).toHaveLength(2);
  });

  it('restores one once confirmed, keeping the data before as a point of their own, undoably', async () => {
    vi.spyOn(RestorePointArchive.prototype, 'read').mockResolvedValue(JSON.stringify({ transactions: [record('old')] }));
    const confirm = vi.spyOn(platform, 'confirm').mockReturnValueOnce(false).mockReturnValue(true);
    await shown();
    const button = screen.getAllByRole('button', { name: 'Restaurer' })[0];
    await fireEvent.click(button);
    expect(ids()).toEqual(['now']);

    await fireEvent.click(button);
    await vi.waitFor(() => expect(ids()).toEqual(['old']));
    expect(confirm).toHaveBeenLastCalledWith(
      'Revenir au point de restauration du 15/12/2026 à 09:05 (1 opération) ? Les données actuelles seront remplacées.',
    );
    expect(RestorePointArchive.prototype.read).toHaveBeenCalledWith(3);
    expect(vi.mocked(RestorePointArchive.prototype.keep).mock.calls[0][1].cause).toBe('avant retour à un point de restauration');
    store.undo();
    expect(ids()).toEqual(['now']);
  });

  it('says why a point could not be read, and changes nothing', async () => {
    vi.spyOn(RestorePointArchive.prototype, 'read').mockRejectedValue(new Error('Point de restauration illisible.'));
    vi.spyOn(platform, 'confirm').mockReturnValue(true);
    await shown();
    await fireEvent.click(screen.getAllByRole('button', { name: 'Restaurer' })[1]);
    expect((await screen.findByRole('alert')).textContent).toBe('Restauration impossible : Point de restauration illisible.');
    expect(ids()).toEqual(['now']);
    expect(RestorePointArchive.prototype.keep).not.toHaveBeenCalled();
  });
});
