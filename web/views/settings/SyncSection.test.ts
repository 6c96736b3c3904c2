import 'fake-indexeddb/auto';
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { platform } from '../../platform';
import { LocalDatabase, store } from '../../store';
import { DEFAULT_FOLDER, FakeFolder } from '../../sync/fake-bridge';
import { readSyncSettings } from '../../sync/settings';
import { serve } from '../../sync/service';
import type { Component } from 'svelte';

const folder = new FakeFolder();
const device = folder.window();
let SyncSection: Component;

beforeAll(async () => {
  vi.spyOn(LocalDatabase.prototype, 'save').mockResolvedValue();
  vi.spyOn(platform, 'syncBridge').mockReturnValue(device.messages as never);
  vi.spyOn(platform, 'startSyncWorker').mockImplementation(() => {
    const channel = new MessageChannel();
    const saved = new Map();
    serve(channel.port2 as never, { load: async (id) => saved.get(id), save: async (id, state) => void saved.set(id, state) }, device.fetch);
    return Object.assign(channel.port1, { terminate: () => channel.port1.close() }) as never;
  });
  SyncSection = (await import('./SyncSection.svelte')).default;
});
afterEach(() => {
  folder.syncthing = { ok: true, running: false, installed: false };
  folder.chooserAnswer = null;
});

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

describe('the Synchronisation section', () => {
  it('offers the default folder, turns sync on and off, and says so', async () => {
    render(SyncSection);
    const field = (await screen.findByDisplayValue('/home/user/Sync/Tallybook')) as HTMLInputElement;
    expect(screen.getByLabelText('Dossier de synchronisation')).toBe(field);
    expect(screen.getByLabelText('Phrase secrète (facultative)')).toHaveProperty('type', 'password');
    await fireEvent.click(button('Activer la synchronisation'));
    expect(await screen.findByText(/^Synchronisation active/)).toBeTruthy();
    expect(store.config.idBudgetSync).toBeDefined();
    await fireEvent.click(button('Désactiver la synchronisation'));
    expect(await screen.findByRole('button', { name: 'Activer la synchronisation' })).toBeTruthy();
    expect(screen.queryByText(/^Synchronisation active/)).toBeNull();
  });

  it.each([
    [{ running: false, installed: false }, "Syncthing n'est pas installé. Installe-le avec : apt install syncthing"],
    [{ running: false, installed: true }, 'Syncthing ne fonctionne pas. Démarre-le, puis reviens ici.'],
    [{ running: true, installed: true, myId: 'ABCDEF-123', folders: [] }, 'ID de cet appareil : ABCDEF-123'],
  ])('tells Syncthing’s state %j', async (state, text) => {
    folder.syncthing = { ok: true, ...state };
    render(SyncSection);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it('offers to share the folder with a running Syncthing until it is shared, and to open it', async () => {
    const running = { ok: true, running: true, installed: true, myId: 'X', folders: [] as object[] };
    folder.syncthing = running;
    const bridge = device.messages;
    const calls: string[] = [];
    vi.mocked(platform.syncBridge).mockReturnValue(((request: { op: string }) => {
      calls.push(request.op);
      if (request.op === 'syncthingShare') running.folders = [{ id: 't', label: 'Tallybook', path: '/home/user/Sync/Tallybook/', devices: [{ id: 'PEER', name: 'portable', connected: true, lastSeen: '' }] }];
      return request.op === 'syncthingShare' || request.op === 'syncthingOpen' ? Promise.resolve({ ok: true }) : bridge(request);
    }) as never);
    render(SyncSection);
    await fireEvent.click(await screen.findByRole('button', { name: 'Partager le dossier avec Syncthing' }));
    expect(await screen.findByText(/portable — connecté/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Partager le dossier avec Syncthing' })).toBeNull();
    await fireEvent.click(button('Ouvrir Syncthing'));
    expect(calls).toContain('syncthingOpen');
  });

  it('syncs in the folder the chooser returned, which cannot be typed over', async () => {
    folder.chooserAnswer = '/home/user/Budget commun';
    render(SyncSection);
    const field = (await screen.findByDisplayValue(DEFAULT_FOLDER)) as HTMLInputElement;
    expect(field.readOnly).toBe(true);
    await fireEvent.click(button('Choisir…'));
    expect(await screen.findByDisplayValue('/home/user/Budget commun')).toBe(field);
    await fireEvent.click(button('Activer la synchronisation'));
    expect(await screen.findByText(/^Synchronisation active/)).toBeTruthy();
    expect(readSyncSettings()).toMatchObject({ on: true, folder: '/home/user/Budget commun' });
    await fireEvent.click(button('Désactiver la synchronisation'));
    await screen.findByRole('button', { name: 'Activer la synchronisation' });
  });
});
