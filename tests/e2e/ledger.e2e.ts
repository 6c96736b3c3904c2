import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { By, Key, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import { App } from './app';
import { fixture } from './files';
import { chooseFile, confirming, openTab, storedDocument, storedTransactions, textsOf, typeDate } from './pages';

const RESTORE_QUESTION = 'Remplacer TOUTES les données actuelles par ce fichier JSON ?';
const EDITOR = "//form[@aria-label='Modifier l’opération']";
const LIST = "//ul[@aria-label='Opérations']";

let app: App;
beforeEach(async () => {
  app = await App.start();
  await app.ready();
  await openTab(app.driver, 'Historique');
  await restoreBackup(app.driver);
});
afterEach(async () => app.stop());

async function restoreBackup(driver: WebDriver): Promise<void> {
  const choose = () => chooseFile(driver, 'input[type="file"][accept^=".json"]', fixture('backup.json'));
  await confirming(driver, choose, RESTORE_QUESTION, true);
  await expect.poll(() => textsOf(driver, '[role="status"]')).toEqual(['Données restaurées.']);
}

const byLabel = (driver: WebDriver, label: string) => driver.findElement(By.xpath(`//*[@aria-label='${label}']`));
const rowButton = (driver: WebDriver, text: string) =>
  driver.findElement(By.xpath(`${LIST}/li/button[contains(., ${JSON.stringify(text)})]`));
// A row's first line is its description.
const descriptions = (driver: WebDriver) =>
  driver.executeScript<string[]>(
    `return [...document.querySelectorAll('ul[aria-label="Opérations"] li button:not([aria-label])')].map((b) => b.innerText.split('\\n')[0].trim())`,
  );
const summary = async (driver: WebDriver) =>
  (await driver.findElement(By.xpath("//p[contains(., 'opération')]")).getText()).trim();

/** The editor's field labelled `label`. */
async function field(driver: WebDriver, label: string): Promise<WebElement> {
  const id = await driver.findElement(By.xpath(`${EDITOR}//label[normalize-space(.)='${label}']`)).getAttribute('for');
  return driver.findElement(By.id(String(id)));
}

async function retype(element: WebElement, text: string): Promise<void> {
  await element.clear();
  // Typing and erasing a character tells the page the field is empty.
  await element.sendKeys(text || `x${Key.BACK_SPACE}`);
}

async function choose(select: WebElement, text: string): Promise<void> {
  await select.findElement(By.xpath(`./option[normalize-space(.)=${JSON.stringify(text)}]`)).click();
}

async function descriptionsSettle(driver: WebDriver, expected: string[]): Promise<void> {
  await expect.poll(() => descriptions(driver)).toEqual(expected);
}

describe('ledger', () => {
  it('searches and filters, edits a row into another cycle, and keeps it across a restart', async () => {
    const { driver } = app;
    await descriptionsSettle(driver, ['Loyer', 'Café "Le Zinc"; Paris', 'Salaire ACME']);
    expect(await summary(driver)).toBe('3 opérations · 479,80 €');

    await byLabel(driver, 'Rechercher').sendKeys('cafe');
    await descriptionsSettle(driver, ['Café "Le Zinc"; Paris']);
    expect(await summary(driver)).toBe('1 opération · \u22124,20 €');
    await retype(await byLabel(driver, 'Rechercher'), '1 234');
    await descriptionsSettle(driver, ['Salaire ACME']);
    await retype(await byLabel(driver, 'Rechercher'), '');
    await choose(await byLabel(driver, 'Filtrer par sens'), 'Sorties');
    await descriptionsSettle(driver, ['Loyer', 'Café "Le Zinc"; Paris']);

    // The filters stay while another tab is shown.
    await openTab(driver, 'Dashboard');
    await openTab(driver, 'Historique');
    await descriptionsSettle(driver, ['Loyer', 'Café "Le Zinc"; Paris']);

    await (await rowButton(driver, 'Loyer')).click();
    await retype(await field(driver, 'Montant'), '0');
    await (await driver.findElement(By.xpath(`${EDITOR}//button[.='Enregistrer']`))).click();
    await driver.findElement(By.xpath(`${EDITOR}//*[.='Le montant ne peut pas être nul.']`));
    await retype(await field(driver, 'Montant'), '812,40');
    await typeDate(await field(driver, 'Date'), '2025-03-28');
    await driver.findElement(By.xpath(`${EDITOR}//*[normalize-space(.)='Cycle : 2025 Avril']`));
    await (await driver.findElement(By.xpath(`${EDITOR}//button[.='Enregistrer']`))).click();

    await expect.poll(async () => (await storedTransactions(driver))[0]).toEqual({
      date: '2025-03-28', cycle: '2025 avril', description: 'Loyer', montant: -812.4, panier: 'Besoin', sousCategorie: 'Logement', id: 'a1',
    });
    expect((await storedDocument(driver))?.importedHashes).toEqual(['2025-03-02|-4.20|cafe le zinc paris|']);

    const home = app.home;
    await app.stop();
    app = await App.start(home);
    await app.ready();
    await openTab(app.driver, 'Historique');
    await descriptionsSettle(app.driver, ['Loyer', 'Café "Le Zinc"; Paris', 'Salaire ACME']);
    expect(await textsOf(app.driver, 'ul[aria-label="Opérations"] li:first-child .amount')).toEqual(['-812,40 €']);
  });

  it('re-baskets a filtered selection, then deletes a selection after one confirmation naming the count', async () => {
    const { driver } = app;
    await choose(await byLabel(driver, 'Filtrer par sens'), 'Sorties');
    await descriptionsSettle(driver, ['Loyer', 'Café "Le Zinc"; Paris']);
    await (await driver.findElement(By.xpath("//button[normalize-space(.)='Tout sélectionner']"))).click();
    await expect.poll(() => textsOf(driver, 'form[aria-label="Sélection"] [role="status"]')).toEqual(['2 sélectionnées']);
    await choose(await byLabel(driver, 'Panier de la sélection'), 'Hors budget');
    await (await byLabel(driver, 'Sous-catégorie de la sélection')).sendKeys('Transfert');
    await (await driver.findElement(By.xpath("//button[.='Appliquer']"))).click();
    await expect
      .poll(async () => (await storedTransactions(driver)).map((t) => [t.id, t.panier, t.sousCategorie]))
      .toEqual([['a1', 'Hors budget', 'Transfert'], ['b2', 'Hors budget', 'Transfert'], ['c3', 'Revenus', 'Salaire']]);

    await choose(await byLabel(driver, 'Filtrer par sens'), 'Entrées et sorties');
    await descriptionsSettle(driver, ['Loyer', 'Café "Le Zinc"; Paris', 'Salaire ACME']);
    const boxes = await driver.findElements(By.xpath(`${LIST}//input[@aria-label='Sélectionner']`));
    await boxes[0].click();
    await boxes[2].click();
    await expect.poll(() => textsOf(driver, 'form[aria-label="Sélection"] [role="status"]')).toEqual(['2 sélectionnées']);
    const remove = async () => (await driver.findElement(By.xpath("//button[.='Supprimer la sélection']"))).click();
    await confirming(driver, remove, 'Supprimer les 2 opérations sélectionnées ?', true);
    await descriptionsSettle(driver, ['Café "Le Zinc"; Paris']);
    await expect.poll(async () => (await storedTransactions(driver)).map((t) => t.id)).toEqual(['b2']);
  });

  it('edits with the keyboard alone: arrows to a row, Enter, typing, Enter; Escape cancels', async () => {
    const { driver } = app;
    // Keys go to whatever has the focus, as on a keyboard.
    const press = (...keys: string[]) => driver.actions().sendKeys(...keys).perform();
    const focused = () => driver.executeScript<string>('return document.activeElement.innerText || document.activeElement.id');
    await descriptionsSettle(driver, ['Loyer', 'Café "Le Zinc"; Paris', 'Salaire ACME']);
    await driver.executeScript('arguments[0].focus()', await rowButton(driver, 'Loyer'));
    await press(Key.ARROW_DOWN);
    await expect.poll(focused).toContain('Café');
    await press(Key.ENTER);
    await driver.wait(until.elementLocated(By.xpath(EDITOR)), 5000);
    await press(Key.ESCAPE);
    await expect.poll(async () => (await driver.findElements(By.xpath(EDITOR))).length).toBe(0);
    await expect.poll(focused).toContain('Café');

    await press(Key.ENTER);
    await driver.wait(until.elementLocated(By.xpath(EDITOR)), 5000);
    // The date's parts take a Tab each before the description, then the amount.
    const amount = String(await (await field(driver, 'Montant')).getAttribute('id'));
    for (let i = 0; i < 8 && (await focused()) !== amount; i++) await press(Key.TAB);
    expect(await focused()).toBe(amount);
    await press(Key.END, ...Array(8).fill(Key.BACK_SPACE), '1 234,50', Key.ENTER);
    await expect.poll(async () => (await storedTransactions(driver))[1]?.montant).toBe(-1234.5);
    expect((await storedTransactions(driver))[1].id).toBe('b2');

    // Delete arms the row's delete button; Enter confirms.
    await expect.poll(focused).toContain('Café');
    await press(Key.DELETE);
    await expect.poll(focused).toBe('Confirmer ?');
    await press(Key.ENTER);
    await descriptionsSettle(driver, ['Loyer', 'Salaire ACME']);
  });

  it('follows the keyboard through a long list: End draws and shows the last row, Home the first', async () => {
    const { driver } = app;
    const records = Array.from({ length: 2000 }, (_, i) =>
      ({ id: `r${i}`, date: '2025-03-01', cycle: '2025 Mars', description: `Ligne ${i}`, montant: -1, panier: 'Besoin', sousCategorie: 'Courses' }));
    const path = join(app.home, 'long.json');
    writeFileSync(path, JSON.stringify({ version: 1, transactions: records, config: { cibles: {} }, importedHashes: [] }));
    await confirming(driver, () => chooseFile(driver, 'input[type="file"][accept^=".json"]', path), RESTORE_QUESTION, true);
    await expect.poll(() => summary(driver)).toMatch(/^2\D?000 opérations/);
    const press = (...keys: string[]) => driver.actions().sendKeys(...keys).perform();
    // In sight: inside the window, not only drawn somewhere in the list.
    const inSight = async (text: string) => {
      const row = await driver.findElements(By.xpath(`${LIST}/li/button[contains(., '${text}')]`));
      if (row.length === 0) return false;
      const { y, height } = await row[0]!.getRect();
      return y >= 0 && y + height <= Number(await driver.executeScript('return innerHeight'));
    };
    await driver.executeScript('arguments[0].focus()', await rowButton(driver, 'Ligne 0'));
    await press(Key.END);
    await expect.poll(() => inSight('Ligne 1999')).toBe(true);
    await press(Key.HOME);
    await expect.poll(() => inSight('Ligne 0')).toBe(true);
  });
});
