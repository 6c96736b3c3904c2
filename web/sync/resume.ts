import { readSyncSettings } from './settings';

/** At start-up, once the store has painted: sync resumes in the background when this device left it on. */
export function resumeSyncIfOn(): void {
  if (readSyncSettings()?.on) void import('./client.svelte').then(({ sync }) => sync.resume());
}
