import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, it } from 'vitest';
import { App } from './app';
import { textOf } from './files';
import { chooseFile, click, confirming, openTab, textsOf, todayIso } from './pages';

const RESTORE_QUESTION = 'Remplacer TOUTES les données actuelles par ce fichier JSON ?';
const nested = (depth: number): unknown => (depth === 0 ? 'fond' : { niveau: nested(depth - 1) });
const unreadable = { toString: 1, valueOf: 'x' };

// Records as an old or hand-edited backup may hold them: fields missing, of
// another type, nested, huge, or named like members of every object.
const BAD_RECORDS = [
  { date: '2025-03-05', cycle: '2025 mars', description: 'Sans id', montant: -12.5, panier: 'Besoin', sousCategorie: 'Logement' },
  { id: 'texte', date: '2025-03-06', cycle: '2025 mars', description: 'Montant en texte', montant: '-12,50', panier: 'Envie', sousCategorie: 'Sortie' },
  { id: 'objets', date: { jour: 6 }, cycle: '2025 mars', description: { texte: 'imbriqué' }, montant: { valeur: -3 }, panier: 'Besoin', sousCategorie: ['a', 'b'] },
  { id: 'illisible', date: unreadable, cycle: '2025 mars', description: unreadable, montant: unreadable, panier: 'Besoin', sousCategorie: unreadable },
  { id: 'profond', cycle: '2025 mars', description: nested(300), montant: -1, panier: 'Envie', sousCategorie: nested(50) },
  { id: 'long', date: '2025-03-07', cycle: '2025 mars', description: 'x'.repeat(200_000), montant: -2, panier: 'Développement', sousCategorie: 'y'.repeat(10_000) },
  { id: 42, date: 20250308, cycle: 2025, description: 7, montant: true, panier: null, sousCategorie: false },
  { id: 'cycle', date: '2025-03-09', cycle: { annee: 2025 }, description: 'Cycle objet', montant: 1000, panier: 'Revenus', sousCategorie: 'Salaire' },
  { id: 'etrange', cycle: 'mars 2025', description: 'Cycle sans année en tête', montant: 5, panier: { nom: 'Envie' }, sousCategorie: 'Autre' },
  { id: 'vide' },
  null,
  17,
  'texte',
  [],
];
const BAD_BACKUP = JSON.stringify({
  version: 'un',
  transactions: BAD_RECORDS,
  config: { cibles: { Besoin: '35', Envie: null, Épargne: { pct: 35 } } },
  importedHashes: [1, null, { h: 1 }, '2025-03-05|-12.50|sans id|'],
}).replace('"valueOf":"x"', '"valueOf":"x","__proto__":{"cycle":"2025 avril"}');

const STATEMENT = [
  'Type,Product,Started Date,Completed Date,Description,Amount,Fee,Currency,State,Balance',
  'CARD_PAYMENT,Current,2025-03-05 10:00:00,2025-03-05 10:00:00,Sans id,-12.50,0.00,EUR,COMPLETED,100.00',
  'CARD_PAYMENT,Current,2025-03-06 10:00:00,2025-03-06 10:00:00,Montant en texte,-4.00,0.00,EUR,COMPLETED,96.00',
].join('\n');

let app: App | undefined;
afterEach(async () => app?.stop());

// Every script error and unhandled rejection of the page, from the moment it is installed.
const COLLECT_ERRORS = `
  if (!window.__pageErrors) {
    window.__pageErrors = [];
    addEventListener('error', (e) => window.__pageErrors.push('error: ' + e.message));
    addEventListener('unhandledrejection', (e) => window.__pageErrors.push('rejection: ' + String(e.reason)));
  }`;
const pageErrors = (driver: WebDriver) => driver.executeScript<string[]>('return window.__pageErrors');

/** Writes the text into the app's home and hands it to the file input. */
async function chooseText(app: App, input: string, name: string, text: string): Promise<void> {
  const path = join(app.home, name);
  writeFileSync(path, text);
  await chooseFile(app.driver, input, path);
}

it('restores a backup full of wrong-shaped records and shows every tab without a script error', async () => {
  app = await App.start();
  const { driver } = app;
  await driver.executeScript(COLLECT_ERRORS);
  await app.ready();
  await driver.executeScript(COLLECT_ERRORS);

  await openTab(driver, 'Historique');
  const restore = () => chooseText(app!, 'input[type="file"][accept^=".json"]', 'mauvais.json', BAD_BACKUP);
  await confirming(driver, restore, RESTORE_QUESTION, true);
  await expect.poll(() => textsOf(driver, '[role="status"]')).toEqual(['Données restaurées.']);
  // Only the non-records (null, a number, a text, a list) are left out.
  expect(await driver.findElements(By.css('.row'))).toHaveLength(10);
  await click(driver, 'button', 'CSV');
  await click(driver, 'button', 'Export JSON');
  // The backup gives the records back exactly as they were read.
  const exported = () => textOf(join(app!.downloads, `tallybook-${todayIso()}.json`));
  await expect.poll(exported).toBeDefined();
  const records = JSON.parse(BAD_BACKUP).transactions.filter((r: unknown) => r !== null && typeof r === 'object' && !Array.isArray(r));
  expect(JSON.stringify(JSON.parse(exported()!).transactions)).toBe(JSON.stringify(records));

  await openTab(driver, 'Dashboard');
  const cycles = await driver.findElements(By.css('select.cycles option'));
  for (let i = 0; i < cycles.length; i++) {
    await (await driver.findElements(By.css('select.cycles option')))[i].click();
  }

  // Two labelled cycles ("2025 mars", "mars 2025"): the charts draw.
  await openTab(driver, 'Tendances');
  await driver.wait(until.elementLocated(By.xpath("//*[@role='group'][starts-with(@aria-label, 'Revenus')]")), 5000);

  await openTab(driver, 'Saisie');
  await driver.findElement(By.css('form'));

  await openTab(driver, 'Import');
  await chooseText(app, 'input[type="file"][accept^=".csv"]', 'releve.csv', STATEMENT);
  await driver.wait(until.elementLocated(By.xpath("//button[contains(., 'Importer 2 transactions')]")), 5000);

  await openTab(driver, 'Historique');
  expect(await driver.findElements(By.css('.row'))).toHaveLength(10);
  expect(await pageErrors(driver)).toEqual([]);
});
