import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { App } from './app';
import { fixture } from './files';
import { byText, chooseFile, click, confirming, openTab, scrollToEnd, scrollToMiddle, storedDocument } from './pages';

const RESTORE_QUESTION = 'Remplacer TOUTES les données actuelles par ce fichier JSON ?';
const RESET_QUESTION = 'Réinitialiser depuis le seed (données de l’Excel) ? Les modifications locales seront perdues.';
const BACKUP = JSON.parse(readFileSync(fixture('backup.json'), 'utf8'));

let app: App;
beforeEach(async () => {
  app = await App.start();
  await app.ready();
  await openTab(app.driver, 'Historique');
  await restore(app.driver, 'backup.json');
  await expect.poll(() => storedDocument(app.driver)).toEqual(BACKUP);
});
afterEach(async () => app.stop());

async function restore(driver: WebDriver, file: string): Promise<void> {
  const input = 'input[type="file"][accept^=".json"]';
  await confirming(driver, () => chooseFile(driver, input, fixture(file)), RESTORE_QUESTION, true);
}

const deleteButtons = (driver: WebDriver) => driver.findElements(By.css('button[aria-label="Supprimer"]'));
const storedIds = async (driver: WebDriver) => (await storedDocument(driver))?.transactions.map((t) => t.id);
const restorePoints = (driver: WebDriver) =>
  driver.findElements(By.xpath("//details[summary[starts-with(., 'Points de restauration')]]//li"));

/** Opens the list of restore points and gives the texts of its lines. */
async function pointTexts(driver: WebDriver): Promise<string[]> {
  const summary = await driver.findElement(By.xpath("//summary[starts-with(., 'Points de restauration')]"));
  if (!(await summary.findElement(By.xpath('..')).getAttribute('open'))) await summary.click();
  return Promise.all((await restorePoints(driver)).map((line) => line.getText()));
}

describe('undo', () => {
  it('a reset, then "Annuler" in its notice, brings every transaction back, saved', async () => {
    const { driver } = app;
    await confirming(driver, () => click(driver, 'button', 'Réinitialiser depuis le seed'), RESET_QUESTION, true);
    await driver.wait(until.elementLocated(By.xpath("//p[contains(., '3 opérations supprimées — ')]")), 5000);
    await expect.poll(() => storedIds(driver)).toEqual([]);

    await click(driver, 'button', 'Annuler');
    await expect.poll(async () => (await deleteButtons(driver)).length).toBe(3);
    await expect.poll(() => storedDocument(driver)).toEqual(BACKUP);
    expect(await driver.findElements(By.xpath("//button[normalize-space(.)='Annuler']"))).toEqual([]);
  });

  it('Ctrl+Z of the Edit menu undoes a delete, Ctrl+Y redoes it; in a text field they undo the typing', async () => {
    const { driver } = app;
    await (await deleteButtons(driver))[0].click();
    await (await deleteButtons(driver))[0].click();
    await expect.poll(() => storedIds(driver)).toEqual(['b2', 'c3']);

    await app.focusWindow();
    await (await byText(driver, 'h2', 'Historique')).click();
    await app.pressKeys('ctrl+z');
    await expect.poll(() => storedIds(driver)).toEqual(['a1', 'b2', 'c3']);
    await app.pressKeys('ctrl+y');
    await expect.poll(() => storedIds(driver)).toEqual(['b2', 'c3']);

    await openTab(driver, 'Saisie');
    const description = await driver.findElement(By.css('input[placeholder^="Ex."]'));
    await description.sendKeys('Courses');
    await app.pressKeys('ctrl+z');
    await expect.poll(() => description.getAttribute('value')).toBe('');
    expect(await storedIds(driver)).toEqual(['b2', 'c3']);
  });
});

// Every write of the document fails from now on, as a full disk would make
// it: the document is written by a worker, whose requests are refused here.
const FAIL_SAVES = `const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message?.kind === 'save') throw new DOMException('disque plein', 'QuotaExceededError');
    return post.call(this, message, ...rest);
  };`;

describe('a save failure and an undo notice together', () => {
  it.each([767, 768, 1024])('stack legibly at %i px, scrolled down', async (width) => {
    const { driver } = app;
    await driver.manage().window().setRect({ width, height: 420 });
    await driver.wait(async () => (await driver.executeScript('return innerWidth')) === width, 5000);
    await driver.executeScript(FAIL_SAVES);
    for (let click = 0; click < 2; click++) {
      const button = (await deleteButtons(driver))[0];
      await scrollToMiddle(driver, button);
      await button.click();
    }
    const failure = await driver.wait(until.elementLocated(By.xpath("//p[starts-with(., 'Sauvegarde échouée')]")), 5000);
    const notice = await driver.findElement(By.xpath("//p[contains(., '1 opération supprimée — ')]"));

    expect(await scrollToEnd(driver, notice)).toBeGreaterThan(0);
    const [top, bottom] = await Promise.all([failure.getRect(), notice.getRect()]);
    expect(top.y + top.height).toBeLessThanOrEqual(bottom.y);
    // The screenshot may show a frame from before the scroll: wait for two more.
    await driver.executeScript('return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
    const folder = resolve('build/e2e-screenshots');
    mkdirSync(folder, { recursive: true });
    writeFileSync(resolve(folder, `notices-${width}.png`), Buffer.from(await driver.takeScreenshot(), 'base64'));

    await click(driver, 'button', 'Annuler');
    await expect.poll(async () => (await deleteButtons(driver)).length).toBe(3);
  });
});

describe('restore points', () => {
  it('after the wrong backup, the point taken before it brings the data back, and outlives a restart', async () => {
    const { driver, home } = app;
    await restore(driver, 'other-backup.json');
    await expect.poll(() => storedIds(driver)).toEqual(['z9']);

    const lines = await pointTexts(driver);
    expect(lines[0]).toMatch(/^\d\d\/\d\d\/\d{4} à \d\d:\d\d · avant restauration · 3 opérations\sRestaurer$/);
    const question = await (async () => {
      const done = (await restorePoints(driver))[0].findElement(By.xpath(".//button[normalize-space(.)='Restaurer']")).click();
      const alert = await driver.wait(until.alertIsPresent(), 5000);
      const text = await alert.getText();
      await alert.accept();
      await done;
      return text;
    })();
    expect(question).toMatch(/^Revenir au point de restauration du .+ \(3 opérations\) \? Les données actuelles seront remplacées\.$/);
    await expect.poll(() => storedDocument(driver)).toEqual(BACKUP);

    await app.stop();
    app = await App.start(home);
    await app.ready();
    await openTab(app.driver, 'Historique');
    const after = await pointTexts(app.driver);
    expect(after.map((line) => line.split(' · ')[1])).toEqual([
      'avant retour à un point de restauration',
      'avant restauration',
      'avant restauration',
    ]);
    expect(await storedDocument(app.driver)).toEqual(BACKUP);
  });
});
