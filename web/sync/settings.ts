import { platform } from '../platform';

/** This device's sync settings; never part of the synced document. */
export interface SyncSettings {
  on: boolean;
  folder: string;
  device: string;
  /** The passphrase-derived check, in hex, when files are sealed; never the passphrase. */
  check: string | null;
}

const KEY = 'tallybook.sync';

export function readSyncSettings(): SyncSettings | null {
  try {
    const value = JSON.parse(platform.localStorage()?.getItem(KEY) ?? 'null') as Partial<SyncSettings> | null;
    if (!value || typeof value !== 'object' || typeof value.device !== 'string') return null;
    return { on: value.on === true, folder: String(value.folder ?? ''), device: value.device, check: value.check ?? null };
  } catch {
    return null;
  }
}

export function writeSyncSettings(settings: SyncSettings): void {
  platform.localStorage()?.setItem(KEY, JSON.stringify(settings));
}
