// Two devices of one user: each an app with its own home, data and session
// bus, and a Syncthing daemon whose folder is the app's sync folder.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, type WebDriver, type WebElement } from 'selenium-webdriver';
import { App, freshHome } from '../app';
import { chooseFile, click, confirming, labelled, openTab } from '../pages';
import { Syncthing, loopbackOnly } from './syncthing';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const EDITOR = "//form[@aria-label='Modifier l’opération']";
const LIST = "//ul[@aria-label='Opérations']";

export class Device {
  app!: App;
  /** The name of the device folder this app writes in, once its sync is on. */
  writer = '';

  constructor(
    readonly name: string,
    readonly home: string,
    readonly folder: string,
    readonly syncthing: Syncthing,
  ) {}

  get driver(): WebDriver {
    return this.app.driver;
  }

  async open(): Promise<void> {
    this.app = await App.start(this.home, { ownBus: true });
    await this.app.ready();
  }

  /** SIGKILL, then the app started again on the same home. */
  async killAndRestart(): Promise<void> {
    await this.app.kill();
    await this.open();
  }

  /** Réglages → Synchronisation with this device's folder, until the panel says it is on. */
  turnOnSync(): Promise<void> {
    return turnOnSync(this.driver, this.folder);
  }

  notices(start: string): Promise<string[]> {
    return notices(this.driver, start);
  }

  /** The budget folders that have reached this device's folder. */
  budgets(): string[] {
    return existsSync(this.folder) ? readdirSync(this.folder).filter((name) => UUID.test(name)) : [];
  }

  /** Every update file in this device's folder, as `budget/device/name`. */
  files(): string[] {
    return this.budgets().flatMap((budget) =>
      readdirSync(join(this.folder, budget)).flatMap((device) =>
        readdirSync(join(this.folder, budget, device))
          .filter((name) => /^\d{1,15}\.update$/.test(name))
          .map((name) => `${budget}/${device}/${name}`),
      ),
    );
  }

  /** The update files that `writer` (its device folder's name) wrote, as they are in this device's folder. */
  filesOf(writer: string): string[] {
    return this.files().filter((file) => file.split('/')[1] === writer);
  }

  /** Opens the ledger row showing `description` and saves the given editor fields. */
  async edit(description: string, fields: Record<string, string>): Promise<void> {
    await openTab(this.driver, 'Historique');
    await (await this.row(description)).click();
    for (const [label, value] of Object.entries(fields)) {
      const id = await this.driver.findElement(By.xpath(`${EDITOR}//label[normalize-space(.)='${label}']`)).getAttribute('for');
      await retype(await this.driver.findElement(By.id(String(id))), value);
    }
    await (await this.driver.findElement(By.xpath(`${EDITOR}//button[.='Enregistrer']`))).click();
  }

  /** Deletes the ledger row showing `description`: its ✕, then "Confirmer ?". */
  async delete(description: string): Promise<void> {
    await openTab(this.driver, 'Historique');
    const remove = await this.driver.findElement(
      By.xpath(`${LIST}/li[button[contains(., ${JSON.stringify(description)})]]/button[@aria-label='Supprimer']`),
    );
    await remove.click();
    await remove.click();
  }

  private row(description: string): Promise<WebElement> {
    return this.driver.findElement(By.xpath(`${LIST}/li/button[contains(., ${JSON.stringify(description)})]`));
  }
}

/** Réglages → Synchronisation in `folder` (the default one), until the panel says it is on. */
export async function turnOnSync(driver: WebDriver, folder: string): Promise<void> {
  await openTab(driver, 'Réglages');
  // The section is a module of its own, loaded as the tab opens.
  const field = (await driver.wait(() => labelled(driver, 'Dossier de synchronisation').catch(() => null), 10_000))!;
  // The host's default folder, which the field shows: the host opens no path typed in.
  await driver.wait(async () => (await field.getAttribute('value')) === folder, 10_000);
  await click(driver, 'button', 'Activer la synchronisation');
  await driver.wait(async () => (await notices(driver, 'Synchronisation active')).length > 0, 60_000);
}

/**
 * The texts on screen that start with `start`, each from the innermost element
 * holding it; read from the DOM, as WebKitWebDriver reads clipped text as empty.
 */
export async function notices(driver: WebDriver, start: string): Promise<string[]> {
  const text = `starts-with(normalize-space(.), ${JSON.stringify(start)})`;
  const texts: string[] = [];
  for (const element of await driver.findElements(By.xpath(`//*[${text}][not(*[${text}])]`))) {
    // An element the page replaced meanwhile is no longer on screen.
    const shown = await element.isDisplayed().catch(() => false);
    if (shown) texts.push(String(await element.getProperty('textContent').catch(() => '')).trim());
  }
  return texts;
}

/** Historique → restore from a backup file, as a user would. */
export async function restore(driver: WebDriver, path: string): Promise<void> {
  await openTab(driver, 'Historique');
  const choose = () => chooseFile(driver, 'input[type="file"][accept^=".json"]', path);
  await confirming(driver, choose, 'Remplacer TOUTES les données actuelles par ce fichier JSON ?', true);
  await driver.wait(async () => (await notices(driver, 'Données restaurées.')).length > 0, 60_000);
}

/** A backup of 10,000 transactions of its own in `home`, made as the benchmarks make theirs. */
export function tenThousand(home: string): string {
  const path = join(home, 'ten-thousand.json');
  execFileSync('npx', ['tsx', 'bench/host/make-document.ts', '10000', path]);
  return path;
}

/** How many transactions the page has stored, without carrying them all over WebDriver. */
export function storedCount(driver: WebDriver): Promise<number> {
  return driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    const open = indexedDB.open('tallybook');
    open.onerror = () => done(-1);
    open.onsuccess = () => {
      const db = open.result;
      const read = db.transaction('app').objectStore('app').get('data');
      read.onsuccess = () => { db.close(); done(read.result?.transactions.length ?? 0); };
      read.onerror = () => { db.close(); done(-1); };
    };`);
}

async function retype(element: WebElement, text: string): Promise<void> {
  await element.clear();
  // Typing and erasing a character tells the page the field is empty.
  await element.sendKeys(text || `x${Key.BACK_SPACE}`);
}

/**
 * Two devices with their Syncthing daemons started and connected to each
 * other; the apps are not open yet.
 */
export async function twoDevices(): Promise<[Device, Device]> {
  if (!loopbackOnly()) throw new Error('run through tests/e2e/run.sh: Syncthing needs a network namespace with loopback only');
  const homes = [freshHome(), freshHome()] as [string, string];
  const folders = homes.map((home) => join(home, 'Sync/Tallybook')) as [string, string];
  const daemons = Syncthing.pair(homes, folders);
  // Settled both, so that neither is still waiting when they are stopped.
  const both = async (step: (d: Syncthing) => Promise<void>) => {
    for (const result of await Promise.allSettled(daemons.map(step))) if (result.status === 'rejected') throw result.reason;
  };
  try {
    await both((d) => d.start());
    await both((d) => d.connected());
  } catch (error) {
    // Left running, they would hold the ports of the journey that retries.
    await Promise.all(daemons.map((d) => d.stop()));
    throw error;
  }
  return [0, 1].map((i) => new Device(`device-${'ab'[i]}`, homes[i]!, folders[i]!, daemons[i]!)) as [Device, Device];
}

export async function stopAll(devices: Device[]): Promise<void> {
  for (const device of devices) {
    await device.app?.stop().catch(() => undefined);
    await device.syncthing.stop();
  }
}

