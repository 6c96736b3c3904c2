import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import { By, type WebDriver, type WebElement } from 'selenium-webdriver';
import { App } from './app';
import { enter } from './entry-form';
import { textOf } from './files';
import {
  choose, chooseFile, click, confirming, openTab, storedDocument, textsOf, todayIso,
} from './pages';

let app: App | undefined;
afterEach(async () => app?.stop());

/** The field a visible label names. */
function labelled(driver: WebDriver, label: string): Promise<WebElement> {
  return driver.findElement(By.xpath(`//*[@id=//label[normalize-space(.)='${label}']/@for] | //label[contains(., '${label}')]//select`));
}

async function typeTarget(driver: WebDriver, basket: string, value: string): Promise<void> {
  const field = await labelled(driver, basket);
  await field.clear();
  await field.sendKeys(value);
}

async function targets(driver: WebDriver): Promise<(string | null)[]> {
  const baskets = ['Besoin', 'Envie', 'Développement', 'Épargne'];
  return Promise.all(baskets.map(async (basket) => (await labelled(driver, basket)).getAttribute('value')));
}

const budgetLines = (driver: WebDriver) => textsOf(driver, '[data-testid="budget-line"] .figures');

async function showCycle(driver: WebDriver, cycle: string): Promise<void> {
  await openTab(driver, 'Dashboard');
  await choose(driver, await driver.findElement(By.css('select[aria-label="Cycle"]')), cycle);
}

// With day 27 the 28th of February and of March open the next month's cycle; with day 1 they do not.
async function expectDayOneSettings(driver: WebDriver): Promise<void> {
  await openTab(driver, 'Réglages');
  expect(await targets(driver)).toEqual(['50', '10,5', '10', '35']);
  expect(await (await labelled(driver, 'Jour de début du cycle')).getAttribute('value')).toBe('1');
  await showCycle(driver, '2025 mars');
  expect(await budgetLines(driver)).toEqual([
    `Besoin 400 € / 500 € −100 €`,
    'Envie 20 € / 105 € −85 €',
    'Développement 0 € / 100 € −100 €',
    'Épargne 0 € / 350 € −350 €',
  ]);
  await showCycle(driver, '2025 février');
  expect(await textsOf(driver, '.tile')).toContain('DÉPENSES 10 €');
}

it('keeps targets and the cycle start day chosen in Réglages, across a restart and through a backup', async () => {
  app = await App.start();
  await app.ready();
  const { driver, home, downloads } = app;
  await enter(driver, { basket: 'Revenus', subCategory: 'Salaire', description: 'Salaire ACME', amount: '1000', date: '2025-03-05' });
  await enter(driver, { basket: 'Besoin', subCategory: 'Logement', description: 'Loyer', amount: '400', date: '2025-03-10' });
  await enter(driver, { basket: 'Envie', subCategory: 'Sortie', description: 'Cinéma', amount: '10', date: '2025-02-28' });

  // Targets: the total and its note follow the typing; the dashboard follows the saving.
  await openTab(driver, 'Réglages');
  expect(await targets(driver)).toEqual(['35', '20', '10', '35']);
  await typeTarget(driver, 'Besoin', '50');
  await typeTarget(driver, 'Envie', '10,5');
  await expect.poll(() => textsOf(driver, 'p')).toEqual(expect.arrayContaining([
    'Total : 105,5 %', '5,5 % de trop : les cibles dépassent le revenu.',
  ]));
  await typeTarget(driver, 'Épargne', '135');
  await expect.poll(() => textsOf(driver, 'span')).toContain('Entre 0 et 100, entier ou une décimale (ex. 17,5).');
  await typeTarget(driver, 'Épargne', '35');
  await typeTarget(driver, 'Développement', '10');
  await click(driver, 'button', 'Enregistrer');
  await expect.poll(() => textsOf(driver, '[role="status"]')).toEqual(['Cibles enregistrées.']);
  await openTab(driver, 'Dashboard');
  expect(await budgetLines(driver)).toEqual([
    `Besoin 400 € / 500 € −100 €`,
    'Envie 10 € / 105 € −95 €',
    'Développement 0 € / 100 € −100 €',
    'Épargne 0 € / 350 € −350 €',
  ]);

  // Day 1: the preview, the question, then every cycle follows.
  await openTab(driver, 'Réglages');
  await choose(driver, await labelled(driver, 'Jour de début du cycle'), '1');
  const preview = await driver.findElement(By.xpath("//p[starts-with(normalize-space(.), 'Cycle en cours')]")).getText();
  expect(preview).toMatch(/^Cycle en cours \(\d{4} \S+\) : du 1er \S+ \d{4} au \d{2} \S+ \d{4}$/);
  await confirming(driver, () => click(driver, 'button', 'Appliquer'), 'Recalculer les cycles de 3 opérations ?', true);
  await expect.poll(() => textsOf(driver, '[role="status"]')).toEqual(['Cycles recalculés.']);
  await enter(driver, { basket: 'Envie', subCategory: 'Sortie', description: 'Concert', amount: '20', date: '2025-03-28' });
  await expect.poll(async () => (await storedDocument(driver))?.transactions.map((t) => [t.date, t.cycle])).toEqual([
    ['2025-03-28', '2025 mars'],
    ['2025-02-28', '2025 février'],
    ['2025-03-10', '2025 mars'],
    ['2025-03-05', '2025 mars'],
  ]);
  await expectDayOneSettings(driver);

  await app.stop();
  app = await App.start(home);
  await app.ready();
  await expectDayOneSettings(app.driver);

  // The backup carries both; a fresh home restores them.
  await openTab(app.driver, 'Historique');
  await click(app.driver, 'button', 'Export JSON');
  const backup = join(downloads, `tallybook-${todayIso()}.json`);
  await expect.poll(() => textOf(backup)).toContain(`"jourDebutCycle": 1\n`);
  expect(readFileSync(backup, 'utf8')).toContain('"Envie": 10.5,');
  await app.stop();

  app = await App.start();
  await app.ready();
  await openTab(app.driver, 'Historique');
  const restore = () => chooseFile(app!.driver, 'input[type="file"][accept^=".json"]', backup);
  await confirming(app.driver, restore, 'Remplacer TOUTES les données actuelles par ce fichier JSON ?', true);
  await expect.poll(() => textsOf(app!.driver, '[role="status"]')).toEqual(['Données restaurées.']);
  await expectDayOneSettings(app.driver);
});
