// Two real Syncthing daemons (Debian's package) sharing one folder over
// loopback. Meant for a private network namespace with only `lo` up
// (tests/e2e/netns.sh): the addresses and ports are fixed, and every way
// of reaching beyond the machine is switched off anyway.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { createWriteStream, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { exited } from '../app';

export const FOLDER_ID = 'tallybook';
const API_KEY = 'tallybook-e2e-key';

/** One daemon, its home under the app's `~/.config/syncthing` so the app finds its API key. */
export class Syncthing {
  private process?: ChildProcess;
  peer!: Syncthing;

  private constructor(
    readonly name: string,
    readonly home: string,
    readonly folder: string,
    readonly id: string,
    readonly guiPort: number,
    readonly listenPort: number,
    // Whether this daemon dials its peer; the other only answers.
    readonly dials: boolean,
  ) {}

  /**
   * Two daemons that know each other by ID and static address and share
   * `folders[0]` with `folders[1]` as one folder. Nothing is started yet.
   */
  static pair(homes: [string, string], folders: [string, string]): [Syncthing, Syncthing] {
    const [a, b] = [0, 1].map((i) => {
      const home = join(homes[i]!, '.config/syncthing');
      return new Syncthing(`device-${'ab'[i]}`, home, folders[i]!, generate(home), 8384 + i, 22000 + i, i === 0);
    }) as [Syncthing, Syncthing];
    [a.peer, b.peer] = [b, a];
    for (const daemon of [a, b]) daemon.configure();
    return [a, b];
  }

  private configure(): void {
    // Syncthing refuses a folder whose root or marker is missing.
    mkdirSync(join(this.folder, '.stfolder'), { recursive: true });
    // One daemon dials, the other waits for it: two dialling each other at once
    // sometimes both waited out Syncthing's 20 s hello timeout, never connected.
    const address = (d: Syncthing) => (d === this.peer && this.dials ? `tcp://127.0.0.1:${d.listenPort}` : 'dynamic');
    const devices = [this, this.peer]
      .map((d) => `<device id="${d.id}" name="${d.name}"><address>${address(d)}</address></device>`)
      .join('\n');
    // A short rescan and a one-second watcher delay: a new file crosses in a second or two.
    const folder = `<folder id="${FOLDER_ID}" label="Tallybook" path="${this.folder}" type="sendreceive"
        rescanIntervalS="10" fsWatcherEnabled="true" fsWatcherDelayS="1">
      <device id="${this.id}"></device><device id="${this.peer.id}"></device>
    </folder>`;
    const config = readFileSync(join(this.home, 'config.xml'), 'utf8')
      .replace(/<device id=[\s\S]*?<\/device>/, `${folder}\n${devices}`)
      .replace(/<address>127\.0\.0\.1:\d+<\/address>/, `<address>127.0.0.1:${this.guiPort}</address>`)
      .replace(/<apikey>.*<\/apikey>/, `<apikey>${API_KEY}</apikey>`)
      .replace(/<listenAddress>.*<\/listenAddress>/, `<listenAddress>tcp://127.0.0.1:${this.listenPort}</listenAddress>`)
      .replace(/<(globalAnnounceEnabled|localAnnounceEnabled|relaysEnabled|natEnabled|startBrowser|crashReportingEnabled)>true</g, '<$1>false<')
      .replace(/<urAccepted>0</, '<urAccepted>-1<')
      .replace(/<autoUpgradeIntervalH>\d+</, '<autoUpgradeIntervalH>0<')
      .replace(/<stunKeepaliveStartS>\d+</, '<stunKeepaliveStartS>0<')
      // Both daemons start at once: a first dial that finds no listener must not wait a minute to try again.
      .replace(/<reconnectionIntervalS>\d+</, '<reconnectionIntervalS>1<');
    writeFileSync(join(this.home, 'config.xml'), config);
  }

  async start(): Promise<void> {
    const log = createWriteStream(join(this.home, 'syncthing.log'), { flags: 'a' });
    this.process = spawn(
      'syncthing',
      ['serve', `--home=${this.home}`, '--no-browser', '--no-restart', '--no-upgrade'],
      // A group of its own: Syncthing runs its daemon as a child, which must go with it.
      { env: { ...process.env, STNOUPGRADE: '1', STNORESTART: '1' }, stdio: ['ignore', 'pipe', 'pipe'], detached: true },
    );
    this.process.stdout!.pipe(log);
    this.process.stderr!.pipe(log);
    for (const end = Date.now() + 20_000; Date.now() < end; await sleep(100)) {
      if (this.process.exitCode !== null) break;
      // A daemon left from an earlier journey could answer on the same port: only this one counts.
      const status = (await this.get('/rest/system/status').catch(() => undefined)) as { myID?: string } | undefined;
      if (status?.myID === this.id) return;
    }
    throw new Error(`${this.name} did not start; see ${join(this.home, 'syncthing.log')}`);
  }

  async stop(): Promise<void> {
    const pid = this.process?.pid;
    if (pid === undefined || this.process!.exitCode !== null) return;
    signalGroup(pid, 'SIGTERM');
    if (!(await exited(pid, 5000))) signalGroup(pid, 'SIGKILL');
    // The next journey listens on the same ports: nothing of this one may be left.
    for (const end = Date.now() + 5000; groupAlive(pid) && Date.now() < end; await sleep(50)) signalGroup(pid, 'SIGKILL');
    this.process = undefined;
  }

  /** Waits until each daemon sees the other connected. */
  async connected(ms = 20_000): Promise<void> {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) {
      const { connections } = (await this.get('/rest/system/connections')) as {
        connections: Record<string, { connected: boolean }>;
      };
      if (connections[this.peer.id]?.connected) return;
    }
    throw new Error(`${this.name} never connected to ${this.peer.name}`);
  }

  /** Stops exchanging the folder ("offline") or takes it up again. */
  async pauseFolder(paused: boolean): Promise<void> {
    await this.request('PATCH', `/rest/config/folders/${FOLDER_ID}`, { paused });
  }

  get(path: string): Promise<unknown> {
    return this.request('GET', path);
  }

  private async request(method: string, path: string, body?: unknown): Promise<unknown> {
    const response = await fetch(`http://127.0.0.1:${this.guiPort}${path}`, {
      method,
      headers: { 'X-API-Key': API_KEY, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${this.name} ${method} ${path}: ${response.status}`);
    const text = await response.text();
    return text ? JSON.parse(text) : {};
  }
}

/** A fresh key and config in `home`; the new device's ID. */
function generate(home: string): string {
  const output = execFileSync('syncthing', ['generate', `--home=${home}`, '--no-default-folder', '--skip-port-probing'], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const id = /Device ID: (\S+)/.exec(output)?.[1] ?? /<device id="([^"]+)"/.exec(readFileSync(join(home, 'config.xml'), 'utf8'))?.[1];
  if (!id) throw new Error(`no device ID from syncthing generate in ${home}`);
  return id;
}

function signalGroup(pid: number, signal: NodeJS.Signals): void {
  try {
    process.kill(-pid, signal);
  } catch {
    // The group is gone already.
  }
}

/** True while a process of the group led by `pid` is still alive (zombies aside). */
function groupAlive(pid: number): boolean {
  return readdirSync('/proc').some((entry) => {
    if (!/^\d+$/.test(entry)) return false;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      return fields[0] !== 'Z' && Number(fields[2]) === pid;
    } catch {
      return false;
    }
  });
}

/** True when this process sees no network interface but `lo`. */
export function loopbackOnly(): boolean {
  const interfaces = readFileSync('/proc/net/dev', 'utf8').split('\n').slice(2).map((l) => l.split(':')[0]!.trim()).filter(Boolean);
  return interfaces.length === 1 && interfaces[0] === 'lo';
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
