import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readlinkSync, realpathSync } from 'node:fs';
import { promisify } from 'node:util';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Builder, until, By, type WebDriver } from 'selenium-webdriver';

export const BINARY = resolve('build/tallybook-automation');

/** A home directory of its own: data, config and downloads start empty. */
export function freshHome(): string {
  const home = mkdtempSync(join(tmpdir(), 'tallybook-e2e-'));
  mkdirSync(join(home, 'Downloads'));
  return home;
}

// The display, its X authority and the session bus come from the caller.
export function environment(home: string): NodeJS.ProcessEnv {
  return {
    ...process.env,
    NO_AT_BRIDGE: '1',
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    LANG: 'C.UTF-8',
  };
}

/** One run of the app under WebKitWebDriver, on the given home directory. */
export class App {
  private constructor(
    readonly home: string,
    readonly driver: WebDriver,
    private readonly webdriver: ChildProcess,
    /** The app's process, started by WebKitWebDriver for the session. */
    readonly pid: number,
  ) {}

  /**
   * `ownBus` gives the app a session bus of its own, as a second machine
   * would have, rather than the caller's.
   */
  static async start(home = freshHome(), { ownBus = false } = {}): Promise<App> {
    const port = await freePort();
    const command = ['WebKitWebDriver', `--port=${port}`];
    const [program, ...args] = ownBus ? ['dbus-run-session', '--', ...command] : command;
    // In a group of its own, so that stopping it takes the bus and the driver together.
    const webdriver = spawn(program!, args, { env: environment(home), stdio: 'ignore', detached: ownBus });
    await waitForPort(port);
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'Tallybook',
        'webkitgtk:browserOptions': { binary: BINARY, args: ['--automation'] },
      })
      .build();
    return new App(home, driver, webdriver, appUnder(webdriver.pid!));
  }

  get downloads(): string {
    return join(this.home, 'Downloads');
  }

  /**
   * Waits until the page has left "Chargement…" and shows its frame, with the
   * document read: until then the dashboard may show the last save's figures
   * with its cycle choice disabled.
   */
  async ready(): Promise<void> {
    await this.driver.wait(until.elementLocated(By.css('nav')), 15000);
    const unread = By.css('select[aria-label="Cycle"]:disabled');
    await this.driver.wait(async () => (await this.driver.findElements(unread)).length === 0, 15000);
  }

  /** Gives the window the X input focus, for `pressKeys`. */
  async focusWindow(): Promise<void> {
    await run('xdotool', ['search', '--onlyvisible', '--name', '^Tallybook$', 'windowfocus', '--sync']);
  }

  /** Types a shortcut through the X server, as a keyboard would, so that GTK's accelerators see it. */
  async pressKeys(keys: string): Promise<void> {
    try {
      await run('xdotool', ['key', keys]);
    } catch (error) {
      // A shortcut that closes the window leaves the key release nowhere to go.
      if (!String(error).includes('BadWindow')) throw error;
    }
  }

  private stopped = false;

  /** Ends the app as a crash would; the session goes with it. */
  async kill(): Promise<void> {
    this.stopped = true;
    process.kill(this.pid, 'SIGKILL');
    await exited(this.pid, 5000);
    this.endDriver();
  }

  private endDriver(): void {
    // A detached driver leads its own process group: the bus goes with it.
    if (this.webdriver.spawnargs[0] === 'dbus-run-session') process.kill(-this.webdriver.pid!, 'SIGTERM');
    else this.webdriver.kill();
  }

  /** What the content security policy has refused since the page loaded. */
  policyViolations(): Promise<string[]> {
    return this.driver.executeScript('return window.tallybookPolicyViolations');
  }

  /**
   * Ends the session, once; an app that has already quit is no error, a page
   * that broke its content security policy is.
   */
  async stop(): Promise<void> {
    if (this.stopped) return;
    this.stopped = true;
    // The window may be gone already; then there is nothing left to read.
    const violations = await this.policyViolations().catch(() => []);
    try {
      await this.driver.quit();
    } catch (error) {
      if (isRunning(this.pid)) throw error;
    } finally {
      // WebKitWebDriver ends the app only after it has answered: stopping
      // the driver at once could leave the app running.
      if (!(await exited(this.pid, 3000))) process.kill(this.pid, 'SIGKILL');
      this.endDriver();
    }
    if (violations.length > 0) throw new Error(`refused by the content security policy: ${violations.join(', ')}`);
  }
}

const run = promisify(execFile);

/** The one app process among the descendants of `pid` (WebKitWebDriver, or the bus session around it). */
function appUnder(pid: number): number {
  const found: number[] = [];
  for (let queue = [pid]; queue.length > 0; ) {
    const next = queue.shift()!;
    const children = readFileSync(`/proc/${next}/task/${next}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
    for (const child of children) {
      if (executable(child) === realpathSync(BINARY)) found.push(child);
      else queue.push(child);
    }
  }
  if (found.length !== 1) throw new Error(`WebKitWebDriver runs ${found.length} apps: [${found}]`);
  return found[0]!;
}

function executable(pid: number): string | undefined {
  try {
    return readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return undefined; // gone, or a zombie
  }
}

/** Waits up to `ms` for the process to end; tells whether it did. */
export async function exited(pid: number, ms: number): Promise<boolean> {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 20))) {
    if (!isRunning(pid)) return true;
  }
  return !isRunning(pid);
}

/** True while the process exists and is not a zombie waiting for its parent. */
export function isRunning(pid: number): boolean {
  const stat = `/proc/${pid}/stat`;
  return existsSync(stat) && !/^\S+ \(.*\) Z/.test(readFileSync(stat, 'utf8'));
}

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => done(port));
    });
    server.on('error', fail);
  });
}

async function waitForPort(port: number): Promise<void> {
  for (let i = 0; i < 100; i++) {
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`WebKitWebDriver did not start on port ${port}`);
}
