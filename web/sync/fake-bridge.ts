import { sequenceOf, type Bridge, type BridgeRequest } from './bridge';
import { isUuid } from './uuid';
import { FILE_ROUTE, withFileRoute, type Fetch } from './file-route';

type Failure = { error: string; message: string };

/** The folder the fake host names, as the real one names `~/Sync/Tallybook`. */
export const DEFAULT_FOLDER = '/home/user/Sync/Tallybook';

/**
 * A sync folder in memory with the host's rules, shared by any number of
 * devices as if Syncthing copied every file at once. The tests' stand-in for
 * the host: its script messages and its route to the files.
 */
export class FakeFolder {
  /** "budget/device/name" → content. */
  readonly files = new Map<string, Uint8Array>();
  failWrites: Failure | null = null;
  failReads: Failure | null = null;
  /** "budget/device/name" paths where a directory stands: never listed, never written over. */
  readonly directories = new Set<string>();
  syncthing: Record<string, unknown> = { ok: true, running: false, installed: false };
  /** What the chooser answers next; null as if the user closed it. */
  chooserAnswer: string | null = null;
  /** As the host: its default folder and those its chooser returned, never a path the page names. */
  readonly #approved = new Set([DEFAULT_FOLDER]);

  /**
   * One device's window: the page's bridge (script messages) and the fetch
   * its worker reaches the files with, which share the folder it opened.
   */
  window(): { messages: Bridge; fetch: Fetch } {
    let opened: string | null = null;
    const messages: Bridge = async (request: BridgeRequest) => {
      const { op } = request;
      if (op === 'defaultFolder') return { ok: true, path: DEFAULT_FOLDER };
      if (op === 'chooseFolder') return this.#choose();
      if (op === 'syncthing') return this.syncthing as { ok: true };
      if (op === 'syncthingShare') return this.#approved.has(String(request.folder)) ? { ok: true, id: 'tallybook' } : refused();
      if (op === 'open') {
        if (!isUuid(request.device) || !this.#approved.has(String(request.folder))) return refused();
        opened = request.device;
        return { ok: true, budgets: this.#budgets() };
      }
      if (op === 'close') {
        opened = null;
        return { ok: true };
      }
      if (op !== 'list') return { ok: false, error: 'refused', message: `unknown request: ${op}` };
      if (!opened) return notOpen();
      return isUuid(request.budget) ? { ok: true, files: this.#list(request.budget) } : refused();
    };
    const fetch: Fetch = async (url, init) => {
      const answer = this.#route(opened, url, init.method ?? 'GET', init.body as Uint8Array | undefined);
      if (answer instanceof Uint8Array) return new Response(answer.slice(), { status: 200 });
      return answer ? Response.json(answer, { status: 400 }) : new Response(null, { status: 204 });
    };
    return { messages, fetch };
  }

  /** One device's bridge as its sync worker sees it. */
  bridge(): Bridge {
    const { messages, fetch } = this.window();
    return withFileRoute(messages, fetch);
  }

  #choose() {
    const path = this.chooserAnswer;
    if (path === null) return { ok: false as const, error: 'cancelled', message: 'cancelled' };
    this.#approved.add(path);
    return { ok: true as const, path };
  }

  #route(opened: string | null, url: string, method: string, body: Uint8Array | undefined): Uint8Array | Failure | null {
    if (!opened) return notOpen();
    const [budget, device, name] = url.slice(FILE_ROUTE.length).split('/');
    if (!url.startsWith(FILE_ROUTE) || !isUuid(budget) || !isUuid(device) || sequenceOf(name ?? '') === null) return refused();
    const path = `${budget}/${device}/${name}`;
    if (method === 'GET' && this.failReads) return this.failReads;
    if (method === 'GET') return this.files.get(path) ?? { error: 'missing', message: `open ${name}: No such file or directory` };
    if (device !== opened) return refused();
    if (method === 'PUT') {
      if (this.failWrites) return this.failWrites;
      if (this.directories.has(path)) return { error: 'io', message: `rename .${name}.tmp: Is a directory` };
      this.files.set(path, Uint8Array.from(body ?? []));
    } else if (method === 'DELETE') this.files.delete(path);
    else return refused();
    return null;
  }

  #budgets(): string[] {
    return [...new Set([...this.files.keys()].map((path) => path.split('/')[0]))];
  }

  #list(budget: string) {
    return [...this.files]
      .filter(([path]) => path.startsWith(`${budget}/`))
      .map(([path, data]) => {
        const [, device, name] = path.split('/');
        return { device, name, size: data.length };
      });
  }
}

function refused() {
  return { ok: false as const, error: 'refused', message: 'outside the layout' };
}

function notOpen() {
  return { ok: false as const, error: 'not-open', message: 'no sync folder is open' };
}
