import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync } from 'node:fs';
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
  ) {}

  static async start(home = freshHome()): Promise<App> {
    const port = await freePort();
    const webdriver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: environment(home),
      stdio: 'ignore',
    });
    await waitForPort(port);
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'Tallybook',
        'webkitgtk:browserOptions': { binary: BINARY, args: ['--automation'] },
      })
      .build();
    return new App(home, driver, webdriver);
  }

  get downloads(): string {
    return join(this.home, 'Downloads');
  }

  /** Waits until the page has left "Chargement…" and shows its frame. */
  async ready(): Promise<void> {
    await this.driver.wait(until.elementLocated(By.css('nav')), 15000);
  }

  async stop(): Promise<void> {
    try {
      await this.driver.quit();
    } finally {
      this.webdriver.kill();
    }
  }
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
