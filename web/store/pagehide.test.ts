// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { describe, expect, it, vi } from 'vitest';
import { LocalDatabase, store } from './index';

describe('leaving the page', () => {
  it.each([
    ['pagehide', () => window.dispatchEvent(new Event('pagehide'))],
    ['hidden', () => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }],
  ])('writes a pending change at once on %s', async (_, leave) => {
    await store.init();
    const save = vi.spyOn(LocalDatabase.prototype, 'save');
    store.add({ date: '2024-05-01', cycle: '2024 mai', description: 'Café', montant: -2, panier: 'Envie', sousCategorie: 'Sortie' });
    leave();
    expect(save).toHaveBeenCalledTimes(1);
    await save.mock.results[0].value;
    expect((await new LocalDatabase().load())?.transactions[0].description).toBe('Café');
    save.mockRestore();
  });
});
