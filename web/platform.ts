/**
 * The page's only door to the web view's facilities. Everything reaches the
 * globals through this object at call time, so tests can replace a member
 * (`vi.spyOn(platform, 'confirm')`) or the global behind it (fake timers,
 * fake-indexeddb).
 */
export const platform = {
  indexedDB(): IDBFactory {
    return globalThis.indexedDB;
  },

  /** Local storage, or undefined where the page has none or may not use it. */
  localStorage(): Storage | undefined {
    try {
      return globalThis.localStorage ?? undefined;
    } catch {
      return undefined;
    }
  },

  /** A random version-4 UUID, or undefined without a cryptographic facility. */
  randomUUID(): string | undefined {
    return globalThis.crypto?.randomUUID?.();
  },

  random(): number {
    return Math.random();
  },

  now(): Date {
    return new Date();
  },

  setTimeout(callback: () => void, ms: number): ReturnType<typeof setTimeout> {
    return globalThis.setTimeout(callback, ms);
  },

  clearTimeout(timer: ReturnType<typeof setTimeout>): void {
    globalThis.clearTimeout(timer);
  },

  /**
   * Resolves in a task of its own, at once: what waits between two slices of
   * work. Unlike a timer, never held back while the window is hidden, and
   * the save that waits for it may be the last before the app closes.
   */
  nextTask(): Promise<void> {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        resolve();
      };
      channel.port2.postMessage(null);
    });
  },

  /** Runs `callback` as a task after the next frame is painted. */
  afterNextPaint(callback: () => void): void {
    globalThis.requestAnimationFrame(() => globalThis.setTimeout(callback, 0));
  },

  /** The file's whole content decoded as UTF-8 (malformed bytes become U+FFFD). */
  readText(file: Blob): Promise<string> {
    return file.text();
  },

  /** The file's whole content as bytes. */
  async readBytes(file: Blob): Promise<Uint8Array> {
    return new Uint8Array(await file.arrayBuffer());
  },

  confirm(question: string): boolean {
    return globalThis.confirm(question);
  },

  /** Hands a text to the host as a download under `name`. */
  download(content: string, type: string, name: string): void {
    const url = URL.createObjectURL(new Blob([content], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.click();
    URL.revokeObjectURL(url);
  },

  /** The host's sync bridge, or undefined outside the app's window. */
  syncBridge(): ((request: { op: string }) => Promise<unknown>) | undefined {
    type Handler = { postMessage(request: object): Promise<unknown> };
    const handler = (globalThis as { webkit?: { messageHandlers?: { tallybookSync?: Handler } } }).webkit?.messageHandlers
      ?.tallybookSync;
    return handler ? (request) => handler.postMessage(request) : undefined;
  },

  /** Calls back when the host sees the sync folder change (`removed` when the folder itself went away). */
  onSyncFolderChange(callback: (event?: { removed?: boolean }) => void): void {
    (globalThis as { tallybookSyncChanged?: typeof callback }).tallybookSyncChanged = callback;
  },

  /** The sync worker, which owns the merged document. */
  startSyncWorker(): Worker {
    return new Worker(new URL('./sync/worker.ts', import.meta.url), { type: 'module' });
  },

  /** Calls back whenever the page is hidden or about to be unloaded. */
  onPageHide(callback: () => void): void {
    globalThis.addEventListener?.('pagehide', callback);
    globalThis.document?.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') callback();
    });
  },
};
