import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, it } from 'vitest';
import { App } from './app';
import { enter } from './entry-form';
import { click, storedTransactions } from './pages';

let app: App | undefined;
afterEach(async () => app?.stop());

// As a later version might write it: a version this one does not know, and a part it never heard of.
const NEWER = {
  version: 2,
  transactions: [{ id: 'n1', date: '2025-03-05', cycle: '2025 mars', description: 'Loyer', montant: -800, panier: 'Besoin', sousCategorie: 'Logement' }],
  config: { cibles: { Besoin: 50, Envie: 30, Développement: 0, Épargne: 20 } },
  importedHashes: [],
  comptes: [{ nom: 'Courant' }],
};

/** Every record of the app's own store, by key, as IndexedDB holds them. */
const storedRecords = (driver: WebDriver): Promise<Record<string, unknown>> =>
  driver.executeScript(`return new Promise((resolve, reject) => {
    const open = indexedDB.open('tallybook');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const store = db.transaction('app').objectStore('app');
      const keys = store.getAllKeys();
      const values = store.getAll();
      values.onsuccess = () => { db.close(); resolve(Object.fromEntries(keys.result.map((k, i) => [k, values.result[i]]))); };
      values.onerror = () => { db.close(); reject(values.error); };
    };
  })`);

const putDocument = (driver: WebDriver, document: unknown): Promise<unknown> =>
  driver.executeScript(
    `return new Promise((resolve, reject) => {
      const open = indexedDB.open('tallybook');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const transaction = db.transaction('app', 'readwrite');
        transaction.objectStore('app').put(arguments[0], 'data');
        transaction.oncomplete = () => { db.close(); resolve(); };
        transaction.onerror = () => { db.close(); reject(transaction.error); };
      };
    })`,
    document,
  );

async function failureShown(driver: WebDriver): Promise<void> {
  await driver.wait(until.elementLocated(By.xpath("//h1[normalize-space(.)='Lecture des données impossible']")), 15000);
  // No tab to enter, import or restore anything over the unread record.
  expect(await driver.findElements(By.css('nav'))).toEqual([]);
}

it('a record of a newer version is said unreadable, never written over, and read by “Réessayer” once it can be', async () => {
  app = await App.start();
  await app.ready();
  await putDocument(app.driver, NEWER);
  const stored = await storedRecords(app.driver);
  await app.stop();

  // The start, a retry and a close (which flushes) all leave both records as they were.
  app = await App.start(app.home);
  await failureShown(app.driver);
  await click(app.driver, 'button', 'Réessayer');
  await failureShown(app.driver);
  await app.driver.executeScript('return window.tallybookFlush()');
  await app.stop();
  app = await App.start(app.home);
  const { driver } = app;
  await failureShown(driver);
  expect(await storedRecords(driver)).toEqual(stored);

  await putDocument(driver, { ...NEWER, version: 1 });
  await click(driver, 'button', 'Réessayer');
  await app.ready();
  await enter(driver, { basket: 'Envie', subCategory: 'Sortie', description: 'Cinéma', amount: '12', date: '2025-03-06' });
  await expect.poll(async () => (await storedTransactions(driver)).map((t) => t.description)).toEqual(['Cinéma', 'Loyer']);
});
