import { afterEach, expect, it } from 'vitest';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { App } from './app';
import { keepScreenshot as shoot } from './pages';

let app: App | undefined;
afterEach(async () => app?.stop());

/** The focused element's text and whether it shows the keyboard's focus ring. */
function focused(driver: WebDriver): Promise<{ text: string; ring: boolean }> {
  return driver.executeScript(`const e = document.activeElement;
    const style = getComputedStyle(e);
    return { text: e.textContent.trim(), ring: e.matches(':focus-visible') && style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };`);
}

/** Presses Tab, as a keyboard does, until the element whose text is `text` has the focus. */
async function tabTo(app: App, text: string | RegExp): Promise<void> {
  for (let presses = 0; presses < 40; presses++) {
    await app.pressKeys('Tab');
    const now = await focused(app.driver);
    if (typeof text === 'string' ? now.text === text : text.test(now.text)) {
      expect(now.ring, `focus ring on "${now.text}"`).toBe(true);
      return;
    }
  }
  throw new Error(`Tab never reached "${text}"`);
}

/**
 * Watches the file field for the chooser's request: under WebDriver, WebKit's
 * automation answers the request itself instead of showing the native
 * chooser, by cancelling it when no file was handed over first.
 */
function watchFileField(driver: WebDriver, accept: string): Promise<unknown> {
  return driver.executeScript(`const field = document.querySelector('input[type=file][accept^="${accept}"]');
    window.fileFieldEvents = [];
    field.addEventListener('click', () => window.fileFieldEvents.push(navigator.userActivation.isActive ? 'click by the user' : 'click'));
    field.addEventListener('cancel', () => window.fileFieldEvents.push('chooser answered'));`);
}


const fileFieldEvents = (driver: WebDriver) => driver.executeScript('return window.fileFieldEvents');

it('reaches every tab, "Importer" and the drop zone with Tab, shows the focus ring, and asks for a file with Enter and Space', async () => {
  app = await App.start();
  await app.ready();
  const { driver } = app;
  await app.focusWindow();

  await tabTo(app, 'Historique');
  await app.pressKeys('Return');
  await tabTo(app, 'Importer');
  await shoot(driver, 'focus-importer');
  await watchFileField(driver, '.json');
  await app.pressKeys('Return');
  await expect.poll(() => fileFieldEvents(driver)).toEqual(['click by the user', 'chooser answered']);

  await tabTo(app, 'Import');
  await app.pressKeys('space');
  await tabTo(app, /^Choisir le fichier du relevé/);
  await shoot(driver, 'focus-drop-zone');
  await watchFileField(driver, '.csv');
  await app.pressKeys('space');
  await expect.poll(() => fileFieldEvents(driver)).toEqual(['click by the user', 'chooser answered']);
});

it('scrolls the view with Page Down, End and Home while a tab has the focus, and opens each view at its top', async () => {
  app = await App.start();
  await app.ready();
  const { driver } = app;
  await driver.manage().window().setRect({ width: 800, height: 420 });
  await app.focusWindow();
  await tabTo(app, 'Réglages');
  await app.pressKeys('Return');
  const heading = await driver.wait(until.elementLocated(By.xpath("//h2[normalize-space(.)='Réglages']")), 5000);
  const top = async () => (await heading.getRect()).y;
  const start = await top();

  await app.pressKeys('Next');
  await expect.poll(top).toBeLessThan(start - 200);
  await app.pressKeys('End');
  await expect.poll(top).toBeLessThan(start - 400);
  await app.pressKeys('Home');
  await expect.poll(top).toBe(start);
  expect((await focused(driver)).text).toBe('Réglages');

  // Each view opens at its top, even one tall enough to keep the scroll of the view before.
  const firstOf: Record<string, By> = {
    Dashboard: By.xpath("//h2[normalize-space(.)='Tableau de bord']"),
    Saisie: By.css('[aria-label="Montant"]'),
  };
  const yOf = async (tab: string) => (await driver.wait(until.elementLocated(firstOf[tab]), 5000).getRect()).y;
  const settingsTop = async () => (await driver.findElement(By.xpath("//h2[normalize-space(.)='Réglages']")).getRect()).y;
  for (const tab of Object.keys(firstOf)) {
    await tabTo(app, tab);
    await app.pressKeys('Return');
    const unscrolled = await yOf(tab);
    await tabTo(app, 'Réglages');
    await app.pressKeys('Return');
    await app.pressKeys('End');
    await expect.poll(settingsTop).toBeLessThan(start - 400);
    await tabTo(app, tab);
    await app.pressKeys('Return');
    expect(await yOf(tab), tab).toBe(unscrolled);
  }
});
