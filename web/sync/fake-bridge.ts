import { isUuid, sequenceOf, type Bridge, type BridgeRequest } from './bridge';

/**
 * A sync folder in memory with the host bridge's rules, shared by any number
 * of devices as if Syncthing copied every file at once. The tests' stand-in
 * for the host.
 */
export class FakeFolder {
  /** "budget/device/name" → base64 content. */
  readonly files = new Map<string, string>();
  failWrites: { error: string; message: string } | null = null;
  syncthing: Record<string, unknown> = { ok: true, running: false, installed: false };

  /** The bridge one device's page sees. */
  bridge(): Bridge {
    let opened: string | null = null;
    return async (request: BridgeRequest) => {
      const { op } = request;
      if (op === 'defaultFolder') return { ok: true, path: '/home/user/Sync/Tallybook' };
      if (op === 'chooseFolder') return { ok: false, error: 'cancelled', message: 'cancelled' };
      if (op === 'syncthing') return this.syncthing as { ok: true };
      if (op === 'open') {
        if (!isUuid(request.device)) return refused();
        opened = request.device;
        return { ok: true, budgets: this.#budgets() };
      }
      if (op === 'close') {
        opened = null;
        return { ok: true };
      }
      if (!opened) return { ok: false, error: 'not-open', message: 'no folder opened' };
      const budget = String(request.budget);
      if (!isUuid(budget)) return refused();
      if (op === 'list') return { ok: true, files: this.#list(budget) };
      const device = String(request.device);
      const name = String(request.name);
      if (!isUuid(device) || sequenceOf(name) === null) return refused();
      const path = `${budget}/${device}/${name}`;
      if (op === 'read') {
        const data = this.files.get(path);
        return data === undefined ? { ok: false, error: 'missing', message: 'missing' } : { ok: true, data };
      }
      if (device !== opened) return refused();
      if (op === 'write') {
        if (this.failWrites) return { ok: false, ...this.failWrites };
        this.files.set(path, String(request.data));
        return { ok: true };
      }
      if (op === 'remove') {
        this.files.delete(path);
        return { ok: true };
      }
      return { ok: false, error: 'io', message: `unknown op ${op}` };
    };
  }

  #budgets(): string[] {
    return [...new Set([...this.files.keys()].map((path) => path.split('/')[0]))];
  }

  #list(budget: string) {
    return [...this.files]
      .filter(([path]) => path.startsWith(`${budget}/`))
      .map(([path, data]) => {
        const [, device, name] = path.split('/');
        return { device, name, size: Math.floor((data.length * 3) / 4) };
      });
  }
}

function refused() {
  return { ok: false as const, error: 'refused', message: 'outside the layout' };
}
