import type { SyncthingState } from '../../sync/client.svelte';

const FIELDS: Record<string, string> = {
  date: 'date',
  cycle: 'cycle',
  description: 'libellé',
  montant: 'montant',
  panier: 'panier',
  sousCategorie: 'sous-catégorie',
};

/** The panel's status line: the error first, else whether sync runs and when it last applied. */
export function statusText(on: boolean, error: string | null, lastApplied: number | null): string {
  if (error) return error;
  if (!on) return '';
  if (lastApplied === null) return 'Synchronisation active';
  const time = new Date(lastApplied).toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit', second: '2-digit' });
  return `Synchronisation active — dernière mise à jour à ${time}`;
}

export function concurrentText(field: string): string {
  return `${FIELDS[field] ?? field} modifié sur deux appareils`;
}

/** Syncthing's folder holding the sync folder, if it shares it. */
export function sharedFolder(state: SyncthingState, folder: string) {
  const path = folder.trim().replace(/\/+$/, '');
  return state.folders?.find((f) => f.path.replace(/\/+$/, '') === path);
}
