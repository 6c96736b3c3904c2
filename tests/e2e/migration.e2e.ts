import { afterEach, expect, it } from 'vitest';
import type { WebDriver } from 'selenium-webdriver';
import { App } from './app';
import { openTab, storedDocument, textsOf } from './pages';

let app: App | undefined;
afterEach(async () => app?.stop());

const TRANSACTIONS = [
  { id: 'l1', date: '2024-05-02', cycle: '2024 mai', description: 'Salaire', montant: 1000, panier: 'Revenus', sousCategorie: 'Salaire' },
  { id: 'l2', date: '2024-05-03', cycle: '2024 mai', description: 'Loyer', montant: -200, panier: 'Besoin', sousCategorie: 'Logement' },
];
const CONFIG = { cibles: { Besoin: 50, Envie: 30, Développement: 0, Épargne: 20 } };
const HASHES = ['2024-05-03|-200.00|loyer|'];
const LEGACY = {
  'tallybook.transactions.v1': JSON.stringify(TRANSACTIONS),
  'tallybook.config.v1': JSON.stringify(CONFIG),
  'tallybook.imported.v1': JSON.stringify(HASHES),
};

const legacyKeys = (driver: WebDriver) =>
  driver.executeScript('return Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]))');

it('starts from the three legacy keys when the database is empty, stores them, and keeps the keys', async () => {
  // The page's origin exists only inside the app: empty its database and
  // write the old keys from there, then start again.
  app = await App.start();
  await app.ready();
  await app.driver.executeScript(
    `return new Promise((resolve, reject) => {
      for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, value);
      const request = indexedDB.deleteDatabase('tallybook');
      request.onsuccess = () => resolve();
      request.onerror = () => reject(request.error);
    })`,
    LEGACY,
  );
  await app.stop();

  app = await App.start(app.home);
  await app.ready();
  const { driver, home } = app;
  expect(await textsOf(driver, '[data-testid="budget-line"] .figures')).toEqual([
    'Besoin 200 € / 500 € −300 €',
    'Envie 0 € / 300 € −300 €',
    'Développement 0 € / 0 € +0 €',
    'Épargne 0 € / 200 € −200 €',
  ]);
  expect(await storedDocument(driver)).toEqual({ version: 1, transactions: TRANSACTIONS, config: CONFIG, importedHashes: HASHES });
  expect(await legacyKeys(driver)).toEqual(LEGACY);

  // Once the document exists the keys are never read again.
  await driver.executeScript("localStorage.setItem('tallybook.transactions.v1', '[]')");
  await app.stop();
  app = await App.start(home);
  await app.ready();
  await openTab(app.driver, 'Historique');
  expect(await textsOf(app.driver, '.row .amount')).toEqual(['1\u202f000,00 €', '-200,00 €']);
});
