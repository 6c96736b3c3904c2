import { afterEach, expect, it } from 'vitest';
import { By, type WebDriver } from 'selenium-webdriver';
import { App } from './app';
import { enter, fill } from './entry-form';
import { byText, cellsOf, clippedTexts, openTab, storedTransactions, textsOf } from './pages';

let app: App | undefined;
afterEach(async () => app?.stop());

const NNBSP = '\u202f';

// An income on the 27th belongs to the next month's cycle, with the expense.
async function expectMarchDashboard(driver: WebDriver): Promise<void> {
  await openTab(driver, 'Dashboard');
  expect(await driver.findElement(By.css('select option:checked')).getText()).toBe('2025 Mars (auto)');
  expect(await textsOf(driver, '.tile')).toEqual([
    `REVENUS 1${NNBSP}200 €`,
    `DÉPENSES 1${NNBSP}235 €`,
    'ÉPARGNE NETTE +0 €',
    "TAUX D'ÉPARGNE 0 %",
  ]);
  expect(await textsOf(driver, '[data-testid="budget-line"] .figures')).toEqual([
    `Besoin 1${NNBSP}235 € / 420 € +815 €`,
    'Envie 0 € / 240 € −240 €',
    'Développement 0 € / 120 € −120 €',
    'Épargne 0 € / 420 € −420 €',
  ]);
  expect(await cellsOf(driver, '.cards .row')).toEqual([
    ['Virée', '0 €'],
    ['Utilisée', '0 €'],
    ['Nette', '+0 €'],
    ["Capacité d'épargne", '−35 €'],
    ['Variation compte', '−35 €'],
  ]);
  expect(await clippedTexts(driver, '.entry .label')).toEqual(['Logement']);
  expect(await textsOf(driver, '.entry .total')).toEqual([`1${NNBSP}235 €`]);
}

it('shows an income and an expense entered in Saisie on their cycle, in French formats, also after a restart', async () => {
  app = await App.start();
  await app.ready();
  const { driver, home } = app;
  await enter(driver, { basket: 'Revenus', subCategory: 'Salaire', description: 'Salaire ACME', amount: '1200', date: '2025-02-27' });
  await enter(driver, { basket: 'Besoin', subCategory: ' Logement ', description: 'Loyer', amount: '1234.5', date: '2025-03-05' });
  await expect.poll(() => storedTransactions(driver)).toMatchObject([
    { date: '2025-03-05', cycle: '2025 mars', description: 'Loyer', montant: -1234.5, panier: 'Besoin', sousCategorie: 'Logement' },
    { date: '2025-02-27', cycle: '2025 mars', description: 'Salaire ACME', montant: 1200, panier: 'Revenus', sousCategorie: 'Salaire' },
  ]);
  await expectMarchDashboard(driver);

  await app.stop();
  app = await App.start(home);
  await app.ready();
  await expectMarchDashboard(app.driver);
});

it('takes amounts as a French user types them and says which it refuses', async () => {
  app = await App.start();
  await app.ready();
  const { driver } = app;
  const entry = { basket: 'Envie', subCategory: 'Sortie', date: '2025-03-05' };
  await enter(driver, { ...entry, description: 'Cinéma', amount: '12,50' });
  await enter(driver, { ...entry, description: 'Concert', amount: `1${NNBSP}234,5` });
  await enter(driver, { ...entry, description: 'Café', amount: '0,99' });
  await expect.poll(async () => (await storedTransactions(driver)).map((t) => [t.description, t.montant])).toEqual([
    ['Café', -0.99],
    ['Concert', -1234.5],
    ['Cinéma', -12.5],
  ]);

  await fill(driver, { ...entry, description: 'Erreur', amount: '12,505' });
  expect(await (await byText(driver, 'p', 'Montant invalide')).isDisplayed()).toBe(true);
  // The last entry's "✓ Enregistré" stays on the button for a moment.
  const submit = () => byText(driver, 'button', 'Enregistrer la dépense').then((b) => b.isEnabled(), () => undefined);
  await expect.poll(submit, { timeout: 5000 }).toBe(false);
});
