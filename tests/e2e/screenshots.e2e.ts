import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { App } from './app';
import { fixture } from './files';
import { chooseFile, confirming, openTab, scrollToTop } from './pages';

const FOLDER = resolve('build/e2e-screenshots');
const TABS = ['Dashboard', 'Tendances', 'Saisie', 'Import', 'Historique', 'Réglages'];

let app: App;
beforeAll(async () => {
  mkdirSync(FOLDER, { recursive: true });
  app = await App.start();
  await app.ready();
  await openTab(app.driver, 'Historique');
  const restore = () => chooseFile(app.driver, 'input[type="file"][accept^=".json"]', fixture('cycles.json'));
  await confirming(app.driver, restore, 'Remplacer TOUTES les données actuelles par ce fichier JSON ?', true);
});
afterAll(async () => app.stop());

/** Makes the page `width` CSS pixels wide (the window has no border under Xvfb). */
async function resize(driver: WebDriver, width: number): Promise<void> {
  await driver.manage().window().setRect({ width, height: 800 });
  await driver.wait(async () => (await driver.executeScript('return innerWidth')) === width, 5000);
}

// Screenshots can show a frame from before the last change: wait until the
// page has painted twice and no transition is running.
function settled(driver: WebDriver): Promise<unknown> {
  return driver.executeScript(`return new Promise((resolve) => {
    const check = () => document.getAnimations().length ? requestAnimationFrame(check) : requestAnimationFrame(() => requestAnimationFrame(resolve));
    check();
  })`);
}

async function shoot(driver: WebDriver, name: string): Promise<void> {
  await scrollToTop(driver);
  await settled(driver);
  writeFileSync(join(FOLDER, `${name}.png`), Buffer.from(await driver.takeScreenshot(), 'base64'));
}

describe.each([767, 768, 1024])('at %i px wide', (width) => {
  it('shows the tab bar at the bottom below 768 px and the sidebar from 768 px, and takes each tab', async () => {
    const { driver } = app;
    await resize(driver, width);
    const sidebar = await driver.findElement(By.css('aside')).isDisplayed();
    const bottomBar = await driver.findElement(By.css('.bottom-bar')).isDisplayed();
    expect([sidebar, bottomBar]).toEqual(width >= 768 ? [true, false] : [false, true]);
    // Drawn, not typed: each tab's icon has its size whatever fonts the machine has.
    const icons = await driver.executeScript(`return [...document.querySelectorAll('nav button')]
      .filter((b) => b.offsetParent !== null)
      .map((b) => { const r = b.querySelector('svg').getBoundingClientRect(); return [b.textContent.trim(), r.width, r.height]; })`);
    expect(icons).toEqual(TABS.map((tab) => [tab, 18, 18]));
    for (const tab of TABS) {
      await openTab(driver, tab);
      if (tab === 'Tendances') await driver.wait(until.elementLocated(By.css('svg[role="group"]')), 5000);
      if (tab === 'Import') {
        await shoot(driver, `import-choice-${width}`);
        await chooseFile(driver, 'input[type="file"][accept^=".csv"]', resolve('web/import/fixtures/account-statement_en.csv'));
        await driver.wait(until.elementLocated(By.css('.tile')), 5000);
      }
      await shoot(driver, `${tab.toLowerCase()}-${width}`);
    }
  });
});
