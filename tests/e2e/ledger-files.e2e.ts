import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { By, type WebDriver } from 'selenium-webdriver';
import { App } from './app';
import { fixture, textOf } from './files';
import { byText, chooseFile, click, clippedTexts, confirming, openTab, storedDocument, textsOf, todayIso } from './pages';

const RESTORE_QUESTION = 'Remplacer TOUTES les données actuelles par ce fichier JSON ?';
const RESET_QUESTION = 'Réinitialiser depuis le seed (données de l’Excel) ? Les modifications locales seront perdues.';
const BACKUP = JSON.parse(readFileSync(fixture('backup.json'), 'utf8'));
const RESTORED = ['Loyer', 'Café "Le Zinc"; Paris', 'Salaire ACME'];

let app: App;
beforeEach(async () => {
  app = await App.start();
  await app.ready();
  await openTab(app.driver, 'Historique');
  await restore(app.driver, 'backup.json', true);
  await expectMessage(app.driver, 'Données restaurées.');
});
afterEach(async () => app.stop());

async function restore(driver: WebDriver, file: string, accept: boolean): Promise<void> {
  const input = 'input[type="file"][accept^=".json"]';
  await confirming(driver, () => chooseFile(driver, input, fixture(file)), RESTORE_QUESTION, accept);
}

async function expectMessage(driver: WebDriver, message: string): Promise<void> {
  await expect.poll(() => textsOf(driver, '[role="status"]')).toEqual([message]);
}

const descriptions = (driver: WebDriver) => clippedTexts(driver, '.row .description');
const deleteButtons = (driver: WebDriver) => driver.findElements(By.css('.row button[aria-label="Supprimer"]'));

describe('ledger’s records and files', () => {
  it('restores a confirmed backup, then exports it back exactly as JSON and as CSV', async () => {
    const { driver, downloads } = app;
    expect(await descriptions(driver)).toEqual(RESTORED);
    expect(await textsOf(driver, '.row .amount')).toEqual(['-750,00 €', '-4,20 €', '1\u202f234,00 €']);
    await expect.poll(() => storedDocument(driver)).toEqual(BACKUP);

    const backup = `tallybook-${todayIso()}.json`;
    const again = `tallybook-${todayIso()} (1).json`;
    await click(driver, 'button', 'Export JSON');
    await expect.poll(() => textOf(join(downloads, backup))).toBe(readFileSync(fixture('backup.json'), 'utf8'));
    await click(driver, 'button', 'Export JSON');
    await expect.poll(() => textOf(join(downloads, again))).toBe(readFileSync(fixture('backup.json'), 'utf8'));

    const csv = `transactions-${todayIso()}.csv`;
    await click(driver, 'button', 'CSV');
    await expect.poll(() => textOf(join(downloads, csv))).toBe(
      [
        'Date;Cycle mensuel;Description;Montant;Panier;Sous-catégorie',
        '2025-03-05;2025 mars;Loyer;-750,00 €;Besoin;Logement',
        '2025-03-02;2025 mars;"Café ""Le Zinc""; Paris";-4,20 €;Envie;Restaurant divers',
        '2025-02-27;2025 mars;Salaire ACME;1\u202f234,00 €;Revenus;Salaire',
      ].join('\n'),
    );
    expect(readdirSync(downloads).sort()).toEqual([backup, again, csv].sort());
  });

  it('takes the same file twice, asking each time', async () => {
    const { driver } = app;
    await restore(driver, 'backup.json', true);
    await expect.poll(() => descriptions(driver)).toEqual(RESTORED);
  });

  it.each([
    ['a refused restore', 'other-backup.json', false, undefined],
    ['a file without transactions', 'no-transactions.json', true, 'Import impossible : Format JSON invalide : « transactions » manquant.'],
    ['a file that is not JSON', 'not-json.json', true, /^Import impossible : JSON Parse error/],
  ])('leaves the data as they were after %s', async (_, file, accept, message) => {
    const { driver } = app;
    // The restore's own message goes first, so that a later one cannot be missed.
    await expect.poll(() => textsOf(driver, '[role="status"]'), { timeout: 4000 }).toEqual([]);
    await restore(driver, file, accept);
    if (message) await expect.poll(async () => (await textsOf(driver, '[role="status"]')).join()).toMatch(message);
    else expect(await textsOf(driver, '[role="status"]')).toEqual([]);
    expect(await descriptions(driver)).toEqual(RESTORED);
    expect(await storedDocument(driver)).toEqual(BACKUP);
  });

  it('deletes a row on its second click only; arming another row or leaving the button disarms', async () => {
    const { driver } = app;
    const labels = async () => Promise.all((await deleteButtons(driver)).map((b) => b.getText()));
    await (await deleteButtons(driver))[0].click();
    expect(await labels()).toEqual(['Confirmer ?', '✕', '✕']);
    await (await deleteButtons(driver))[1].click();
    expect(await labels()).toEqual(['✕', 'Confirmer ?', '✕']);
    await (await byText(driver, 'h2', 'Historique')).click();
    expect(await labels()).toEqual(['✕', '✕', '✕']);

    await (await deleteButtons(driver))[1].click();
    await (await deleteButtons(driver))[1].click();
    await expect.poll(() => descriptions(driver)).toEqual(['Loyer', 'Salaire ACME']);
    await expect
      .poll(async () => (await storedDocument(driver))?.transactions.map((t) => t.id))
      .toEqual(['a1', 'c3']);
  });

  const NEXT_STEP =
    'Saisis une opération dans Saisie, importe un relevé dans Import, ou restaure une sauvegarde avec « Importer ».';

  it('resets to the empty seed only once confirmed', async () => {
    const { driver } = app;
    const reset = () => click(driver, 'button', 'Réinitialiser depuis le seed');
    await confirming(driver, reset, RESET_QUESTION, false);
    expect(await descriptions(driver)).toEqual(RESTORED);

    await confirming(driver, reset, RESET_QUESTION, true);
    await expect.poll(() => textsOf(driver, '[role="status"]')).toEqual(['Réinitialisé depuis le seed.']);
    expect(await (await byText(driver, 'p', 'Rien à afficher pour l’instant.')).isDisplayed()).toBe(true);
    expect(await (await byText(driver, 'p', NEXT_STEP)).isDisplayed()).toBe(true);
    expect(await (await byText(driver, 'button', 'CSV')).isEnabled()).toBe(false);
    await expect.poll(() => storedDocument(driver)).toEqual({ ...BACKUP, transactions: [], importedHashes: [] });
  });
});
