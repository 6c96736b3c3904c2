import { resolve } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { App } from './app';
import { fixture } from './files';
import { byText, choose, chooseFile, click, clippedTexts, openTab, storedDocument, textsOf } from './pages';

let app: App | undefined;
afterEach(async () => app?.stop());

const NNBSP = '\u202f';
const FILE_INPUT = 'input[type="file"][accept^=".csv"]';

async function descriptions(driver: WebDriver): Promise<string[]> {
  return clippedTexts(driver, 'article .description');
}

async function stored(driver: WebDriver) {
  const document = await storedDocument(driver);
  return document?.transactions.map((t) => [t.date, t.description, t.montant].join(' | '));
}

/** The drop-down list under the label of that name. */
const field = (driver: WebDriver, label: string) => driver.findElement(By.xpath(`//label[normalize-space(text())='${label}']/select`));

/** Waits for the element holding exactly `text`: reading a file takes a moment. */
async function shown(driver: WebDriver, css: string, text: string): Promise<void> {
  await driver.wait(until.elementLocated(By.xpath(`//${css}[normalize-space(.)=${JSON.stringify(text)}]`)), 5000);
}

async function importAll(driver: WebDriver, count: number): Promise<void> {
  await click(driver, 'button', `Importer ${count} transactions`);
  await byText(driver, 'p', `✓ ${count} transactions importées.`);
}

it('imports a German Revolut statement once its unknown state is answered, then an OFX file', async () => {
  app = await App.start();
  await app.ready();
  const { driver } = app;
  await openTab(driver, 'Import');
  await chooseFile(driver, FILE_INPUT, fixture('kontoauszug_de.csv'));
  await shown(driver, 'h3', 'États inconnus dans ce relevé');
  await click(driver, 'button', 'Aucun');
  await shown(driver, 'p', 'Format reconnu : Relevé Revolut (allemand)');
  expect(await textsOf(driver, '.tile')).toEqual(['Lues 3', 'Auto 0', 'Suggérées 0', 'À catégoriser 2']);
  expect(await descriptions(driver)).toEqual(['Bäckerei Schmidt', 'H&M']);
  await importAll(driver, 2);
  await expect.poll(async () => (await storedDocument(driver))?.config.etatsReleve).toEqual({ ausstehend: false });

  await chooseFile(driver, FILE_INPUT, resolve('web/import/fixtures/releve-1x.ofx'));
  await shown(driver, 'p', 'Format reconnu : OFX');
  expect(await textsOf(driver, '.tile')).toEqual(['Lues 4', 'Auto 0', 'Suggérées 0', 'À catégoriser 3']);
  await importAll(driver, 3);
  await expect.poll(() => stored(driver)).toEqual([
    '2024-03-01 | VIR SALAIRE ACME | 2500',
    '2024-03-15 | CB BOULANGERIE DU PORT CARTE 4974 | -12.5',
    '2024-03-21 | H&M | -9.99',
    '2024-05-03 | Bäckerei Schmidt | -4.8',
    '2024-05-05 | H&M | -29.99',
  ]);

  // A damaged OFX file: a message, nothing added.
  const before = (await storedDocument(driver))?.transactions.length;
  await chooseFile(driver, FILE_INPUT, fixture('coupe.ofx'));
  await shown(driver, 'p', 'Fichier OFX illisible : balise STMTTRN non fermée ligne 28');
  expect((await storedDocument(driver))?.transactions.length).toBe(before);
});

// Both files start with the account and the download date above the table.
it('maps the columns of an unknown bank CSV once, and reads the next file straight away after a restart', async () => {
  app = await App.start();
  await app.ready();
  const { driver, home } = app;
  await openTab(driver, 'Import');
  await chooseFile(driver, FILE_INPUT, fixture('banque.csv'));
  await shown(driver, 'h3', 'Fichier CSV inconnu : quelles colonnes lire ?');
  // The guess takes debit and credit; the user also keeps the balance out.
  await choose(driver, await field(driver, 'Solde'), '-1');
  expect(await textsOf(driver, '.preview li')).toEqual([
    '2024-05-15 · CB PHARMACIE CENTRALE · -18,30 €',
    `2024-05-16 · VIR SALAIRE ACME · 2${NNBSP}500,00 €`,
  ]);
  await click(driver, 'button', 'Utiliser cette correspondance');
  await shown(driver, 'p', 'Format reconnu : CSV — correspondance enregistrée');
  await importAll(driver, 2);
  await expect.poll(() => stored(driver)).toEqual(['2024-05-15 | CB PHARMACIE CENTRALE | -18.3', '2024-05-16 | VIR SALAIRE ACME | 2500']);

  await app.stop();
  app = await App.start(home);
  await app.ready();
  await openTab(app.driver, 'Import');
  await chooseFile(app.driver, FILE_INPUT, fixture('banque-juin.csv'));
  await shown(app.driver, 'p', 'Format reconnu : CSV — correspondance enregistrée');
  expect(await textsOf(app.driver, '.import > p.muted')).toEqual([
    'Période 2024-05-15 → 2024-05-16 · 2 déjà importées · 0 ignorées (non-EUR/non terminées)',
  ]);
});
