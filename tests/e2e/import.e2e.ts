import { resolve } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import { By, type WebDriver } from 'selenium-webdriver';
import { App } from './app';
import { fixture } from './files';
import { byText, choose, chooseFile, click, clippedTexts, openTab, storedDocument, textsOf } from './pages';

let app: App | undefined;
afterEach(async () => app?.stop());

const statement = (name: string) => resolve('web/import/fixtures', name);

async function chooseStatement(driver: WebDriver, path: string): Promise<void> {
  await chooseFile(driver, 'input[type="file"][accept^=".csv"]', path);
  await driver.wait(async () => (await textsOf(driver, '.tile')).length > 0, 5000);
}


async function cards(driver: WebDriver): Promise<string[]> {
  const descriptions = await clippedTexts(driver, '.card .description');
  const details = await textsOf(driver, '.card .second');
  return descriptions.map((description, i) => `${description} · ${details[i]}`);
}

async function stored(driver: WebDriver) {
  const document = await storedDocument(driver);
  return document?.transactions.map((t) => [t.date, t.description, t.montant, t.panier, t.sousCategorie].join(' | '));
}

it('imports a statement with a corrected basket, knows its rows again, and rebuilds a period in "replace" mode', async () => {
  app = await App.start();
  await app.ready();
  const { driver } = app;
  await openTab(driver, 'Import');
  await chooseStatement(driver, statement('account-statement_en.csv'));
  expect(await textsOf(driver, '.tile')).toEqual(['Lues 9', 'Auto 0', 'Suggérées 0', 'À catégoriser 5']);
  expect(await textsOf(driver, '.import > p.muted')).toEqual([
    'Période 2024-03-01 → 2024-03-25 · 0 déjà importées · 4 ignorées (non-EUR/non terminées)',
  ]);
  expect(await textsOf(driver, '.review > p.muted')).toEqual(['5 à revoir · les « Auto » sont en bas, déjà catégorisées.']);
  expect(await cards(driver)).toEqual([
    'Salaire ACME · 2024-03-01 À catégoriser',
    'Netflix.com · 2024-03-03 À catégoriser',
    'Boulangerie du Port · 2024-03-15 À catégoriser',
    'Café "Le Zinc", Paris · 2024-03-16 À catégoriser',
    'Metal plan fee · 2024-03-25 À catégoriser',
  ]);
  const boulangerie = (await driver.findElements(By.css('.card')))[2];
  await choose(driver, await boulangerie.findElement(By.css('select')), 'Besoin');
  const subCategory = await boulangerie.findElement(By.css('input'));
  await subCategory.sendKeys('Alimentation');
  await click(driver, 'button', 'Importer 5 transactions');
  await byText(driver, 'p', '✓ 5 transactions importées.');
  await expect.poll(() => stored(driver)).toEqual([
    '2024-03-01 | Salaire ACME | 2500 | Non catégorisé | ',
    '2024-03-03 | Netflix.com | -13.49 | Non catégorisé | ',
    '2024-03-15 | Boulangerie du Port | -12.5 | Besoin | Alimentation',
    '2024-03-16 | Café "Le Zinc", Paris | -4.2 | Non catégorisé | ',
    '2024-03-25 | Metal plan fee | -13.99 | Non catégorisé | ',
  ]);
  expect((await storedDocument(driver))?.importedHashes).toHaveLength(5);

  // The same file again: every row is known, nothing is left to add.
  await chooseStatement(driver, statement('account-statement_en.csv'));
  expect(await textsOf(driver, '.import > p.muted')).toEqual([
    'Période 2024-03-01 → 2024-03-25 · 5 déjà importées · 4 ignorées (non-EUR/non terminées)',
  ]);
  expect(await textsOf(driver, '.mode')).toEqual(['Ajouter les nouvelles (0)', 'Remplacer la période (5)']);
  expect(await cards(driver)).toEqual([]);
  await byText(driver, 'button', 'Importer 0 transactions');
  await click(driver, 'button', 'Annuler');

  // An overlapping statement replaces what the period held, whatever its origin.
  await chooseStatement(driver, fixture('releve_mars.csv'));
  expect(await textsOf(driver, '.import > p.muted')).toEqual([
    'Période 2024-03-15 → 2024-03-20 · 1 déjà importées · 0 ignorées (non-EUR/non terminées)',
  ]);
  await click(driver, 'button', 'Remplacer la période (2)');
  expect(await textsOf(driver, '.warning')).toEqual([
    '⚠ Les transactions existantes du 2024-03-15 au 2024-03-20 seront supprimées et remplacées par ce relevé (montants du relevé exacts).',
  ]);
  expect(await cards(driver)).toEqual([
    'Pharmacie Centrale · 2024-03-20 À catégoriser',
    'Boulangerie du Port · 2024-03-15 Auto',
  ]);
  await click(driver, 'button', 'Importer 2 transactions');
  // A replacing import commits once its restore point is written.
  await expect.poll(() => byText(driver, 'p', '✓ 2 transactions importées.').then(() => true, () => false)).toBe(true);
  await expect.poll(() => stored(driver)).toEqual([
    '2024-03-20 | Pharmacie Centrale | -18.3 | Non catégorisé | ',
    '2024-03-15 | Boulangerie du Port | -12.5 | Besoin | Alimentation',
    '2024-03-01 | Salaire ACME | 2500 | Non catégorisé | ',
    '2024-03-03 | Netflix.com | -13.49 | Non catégorisé | ',
    '2024-03-25 | Metal plan fee | -13.99 | Non catégorisé | ',
  ]);
});

it('previews a French statement with its duplicated rows and its unfinished one ignored', async () => {
  app = await App.start();
  await app.ready();
  const { driver } = app;
  await openTab(driver, 'Import');
  await chooseStatement(driver, statement('releve_fr.csv'));
  expect(await textsOf(driver, '.tile')).toEqual(['Lues 5', 'Auto 0', 'Suggérées 0', 'À catégoriser 4']);
  expect(await textsOf(driver, '.import > p.muted')).toEqual([
    'Période 2024-04-03 → 2024-04-09 · 0 déjà importées · 1 ignorées (non-EUR/non terminées)',
  ]);
  expect(await cards(driver)).toEqual([
    'Carrefour City · 2024-04-03 À catégoriser',
    'UBER TRIP 4411 · 2024-04-06 À catégoriser',
    'UBER TRIP 4411 · 2024-04-06 À catégoriser',
    'Retrait DAB · 2024-04-09 À catégoriser',
  ]);
  expect(await textsOf(driver, '.card .amount')).toEqual(['-23,15 €', '-11,80 €', '-11,80 €', '-40,50 €']);
});
