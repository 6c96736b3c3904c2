import { platform } from '../platform';
import { inSlices } from '../slices';
import { store as pageStore, type BudgetStore, type DocumentState } from '../store';
import { call, type Bridge } from './bridge';
import { applyChanges, applyingChanges, cutChanges, diffParts, idsAreUnique, PartsAhead, type RecordChanges } from './changes';
import type { ConcurrentRecord, SkippedFile } from './engine';
import type { FromWorker, Port, ToWorker } from './service';
import { readSyncSettings, writeSyncSettings, type SyncSettings } from './settings';

export const FOLDER_REMOVED = 'Le dossier de synchronisation a disparu : la synchronisation est arrêtée.';

export const NO_BRIDGE = 'La synchronisation n’est possible que dans l’application.';

/** What Syncthing's own interface reports, through the host. */
export interface SyncthingState {
  running: boolean;
  installed: boolean;
  myId?: string;
  folders?: { id: string; label: string; path: string; devices: { id: string; name: string; connected: boolean; lastSeen: string }[] }[];
}

/**
 * The page's side of sync: relays between the worker and the host, hands the
 * store's changes to the worker and applies the worker's as one store change
 * each, and keeps what the settings panel shows.
 */
export class SyncClient {
  on = $state(false);
  busy = $state(false);
  error = $state<string | null>(null);
  lastApplied = $state<number | null>(null);
  skipped = $state.raw<SkippedFile[]>([]);
  concurrent = $state.raw<ConcurrentRecord[]>([]);
  readonly #store: BudgetStore;
  readonly #bridgeOf: () => Bridge | undefined;
  readonly #connect: () => Port & { terminate?(): void };
  #port: (Port & { terminate?(): void }) | null = null;
  #stopObserving: (() => void) | null = null;
  #opened: ((result: Extract<FromWorker, { type: 'opened' }>['result']) => void) | null = null;
  #closed: (() => void) | null = null;
  #held: RecordChanges[] | null = null;
  /** What of a peer's change came ahead of it. */
  #ahead = new PartsAhead();
  // Changes go to the worker one after the other, each with its parts ahead.
  #sending = Promise.resolve();
  // Peers' changes reach the store one after the other, each merged in slices.
  #merging = Promise.resolve();

  constructor(store: BudgetStore, bridge: () => Bridge | undefined, connect: () => Port & { terminate?(): void }) {
    this.#store = store;
    this.#bridgeOf = bridge;
    this.#connect = connect;
  }

  get available(): boolean {
    return this.#bridgeOf() !== undefined;
  }

  async defaultFolder(): Promise<string> {
    return (await this.#call<{ path: string }>({ op: 'defaultFolder' })).path;
  }

  /** The folder the user picks in the host's chooser, or null when closed. */
  async chooseFolder(current: string): Promise<string | null> {
    try {
      return (await this.#call<{ path: string }>({ op: 'chooseFolder', current })).path;
    } catch {
      return null;
    }
  }

  syncthing(): Promise<SyncthingState> {
    return this.#call<SyncthingState>({ op: 'syncthing' });
  }

  async shareWithSyncthing(folder: string): Promise<void> {
    await this.#call({ op: 'syncthingShare', folder, label: 'Tallybook' });
  }

  async openSyncthing(): Promise<void> {
    await this.#call({ op: 'syncthingOpen' });
  }

  /** Turns sync on in `folder`; an empty passphrase leaves the files unsealed. */
  async enable(folder: string, passphrase: string): Promise<void> {
    const device = readSyncSettings()?.device ?? platform.randomUUID()!;
    await this.#start({ on: true, folder, device, check: null }, passphrase || undefined);
  }

  /**
   * Resumes sync at start-up when this device left it on; not over a document
   * that could not be read, whose empty state would go out as this device's.
   */
  async resume(): Promise<void> {
    const settings = readSyncSettings();
    if (settings?.on && this.#store.ready && !this.on && !this.busy) await this.#start(settings, undefined);
  }

  async disable(): Promise<void> {
    const settings = readSyncSettings();
    if (settings) writeSyncSettings({ ...settings, on: false });
    await this.#stop();
    this.error = null;
  }

  async #start(settings: SyncSettings, passphrase: string | undefined): Promise<void> {
    if (!this.available) {
      this.error = NO_BRIDGE;
      return;
    }
    this.busy = true;
    this.error = null;
    this.#store.giveUniqueIds();
    this.#held = [];
    this.#ahead = new PartsAhead();
    this.#stopObserving = this.#store.observe((before, after, fromSync) => this.#observe(before, after, fromSync));
    const port = this.#connect();
    this.#port = port;
    port.onmessage = ({ data }: MessageEvent<FromWorker>) => void this.#receive(data);
    const parts = this.#parts();
    const whole = { put: [...parts.transactions], remove: [], hashes: [...parts.importedHashes] };
    const result = await new Promise<Extract<FromWorker, { type: 'opened' }>['result']>((resolve) => {
      this.#opened = resolve;
      void this.#send(whole, ({ put, hashes }) => ({
        type: 'open',
        request: { folder: settings.folder, device: settings.device, budgetId: parts.config.idBudgetSync, passphrase, parts: { config: parts.config, transactions: put, importedHashes: hashes ?? [] } },
      }));
    });
    this.busy = false;
    if (!result.ok) {
      this.error = result.message;
      await this.#stop();
      return;
    }
    if (this.#store.config.idBudgetSync !== result.budgetId) {
      this.#store.applySynced({ config: { ...this.#store.config, idBudgetSync: result.budgetId } }, { label: 'Synchronisation activée', destructive: false });
    }
    writeSyncSettings({ ...settings, on: true, check: result.check ?? settings.check });
    for (const changes of this.#held ?? []) this.#sendLocal(changes);
    this.#held = null;
    this.on = true;
    platform.onSyncFolderChange((event) => {
      if (event?.removed) void this.#folderRemoved();
      else this.#post({ type: 'changed' });
    });
  }

  async #folderRemoved(): Promise<void> {
    await this.disable();
    this.error = FOLDER_REMOVED;
  }

  async #stop(): Promise<void> {
    this.#stopObserving?.();
    this.#stopObserving = null;
    platform.onSyncFolderChange(() => {});
    const port = this.#port;
    if (port) {
      await new Promise<void>((resolve) => {
        this.#closed = resolve;
        void this.#sending.then(() => this.#post({ type: 'close' }));
      });
      port.terminate?.();
    }
    this.#port = null;
    this.on = false;
  }

  #observe(before: DocumentState, after: DocumentState, fromSync: boolean): void {
    if (fromSync) return;
    if (!idsAreUnique(after.transactions)) {
      this.#store.giveUniqueIds();
      return;
    }
    const changes = diffParts(before, after);
    if (this.#held) this.#held.push(changes);
    else this.#sendLocal(changes);
  }

  async #receive(message: FromWorker): Promise<void> {
    if (message.type === 'bridge') {
      const reply = await this.#bridgeOf()!(message.request).catch((error: unknown) => ({
        ok: false as const,
        error: 'io',
        message: error instanceof Error ? error.message : String(error),
      }));
      this.#post({ type: 'bridge-reply', id: message.id, reply });
    } else if (message.type === 'opened') this.#opened?.(message.result);
    else if (message.type === 'closed') this.#closed?.();
    else if (message.type === 'status') {
      this.error = message.error;
      this.skipped = message.skipped;
      if (!message.error) this.lastApplied = message.at;
    } else if (message.type === 'remote-part') this.#ahead.add(message.part);
    else if (message.type === 'remote') this.#applyRemote(this.#ahead.complete(message.changes), message.concurrent);
  }

  #applyRemote(changes: RecordChanges, concurrent: ConcurrentRecord[]): void {
    this.#merging = this.#merging.then(() => this.#merge(changes, concurrent)).catch((error: unknown) => console.error(error));
  }

  async #merge(changes: RecordChanges, concurrent: ConcurrentRecord[]): Promise<void> {
    const parts = this.#parts();
    let next = await inSlices(applyingChanges(parts, changes));
    // The store changed meanwhile (an entry, an undo): merged again, at once, into what it holds now.
    const now = this.#parts();
    if (now.transactions !== parts.transactions || now.config !== parts.config || now.importedHashes !== parts.importedHashes) {
      next = applyChanges(now, changes);
    }
    this.#store.applySynced(next as DocumentState, { label: 'Synchronisation', destructive: changes.remove.length > 0 });
    if (concurrent.length > 0) {
      const seen = new Set(concurrent.map((c) => `${c.record.id}\0${c.field}`));
      this.concurrent = [...concurrent, ...this.concurrent.filter((c) => !seen.has(`${c.record.id}\0${c.field}`))];
    }
  }

  #parts(): DocumentState {
    return { transactions: this.#store.transactions as DocumentState['transactions'], config: this.#store.config, importedHashes: this.#store.importedHashes as string[] };
  }

  #post(message: ToWorker): void {
    this.#port?.postMessage(message);
  }

  #sendLocal(changes: RecordChanges): void {
    void this.#send(changes, (rest) => ({ type: 'local', changes: rest }));
  }

  /**
   * Posts the message made of what `changes` leave once their long lists go
   * ahead in parts, each part in a task of its own: a long list's copy in one
   * message held the page's thread for a tenth of a second.
   */
  #send(changes: RecordChanges, message: (rest: RecordChanges) => ToWorker): Promise<void> {
    this.#sending = this.#sending.then(async () => {
      const { ahead, rest } = cutChanges(changes);
      for (const part of ahead) {
        this.#post({ type: 'part', part });
        await platform.nextTask();
      }
      this.#post(message(rest));
    });
    return this.#sending;
  }

  async #call<T>(request: { op: string } & Record<string, unknown>): Promise<T> {
    const bridge = this.#bridgeOf();
    if (!bridge) throw new Error(NO_BRIDGE);
    return call<T>(bridge, request);
  }
}

/** The page's one sync client. */
export const sync = new SyncClient(pageStore, () => platform.syncBridge() as Bridge | undefined, () => platform.startSyncWorker() as unknown as Port & { terminate(): void });
