import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { By, Key, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import { App } from './app';
import { fixture } from './files';
import { byText, cellsOf, chooseFile, confirming, openTab, textsOf } from './pages';

let app: App;
beforeAll(async () => {
  app = await App.start();
  await app.ready();
  await openTab(app.driver, 'Historique');
  const restore = () => chooseFile(app.driver, 'input[type="file"][accept^=".json"]', fixture('cycles.json'));
  await confirming(app.driver, restore, 'Remplacer TOUTES les données actuelles par ce fichier JSON ?', true);
});
afterAll(async () => app.stop());

const INCOME_CHART = 'Revenus, dépenses et taux d';

/** The chart whose accessible name starts with `name`, drawn once the view's width is known. */
const chart = (driver: WebDriver, name: string) =>
  driver.wait(until.elementLocated(By.xpath(`//*[@role='group'][starts-with(@aria-label, "${name}")]`)), 5000);
const cycles = async (chartElement: WebElement) => chartElement.findElements(By.xpath(`.//*[@role='button']`));
const tooltip = (driver: WebDriver) => textsOf(driver, '[role="tooltip"] p');

describe('trends', () => {
  it('charts each labelled cycle with the dashboard’s figures, and a table of them', async () => {
    const { driver } = app;
    await openTab(driver, 'Tendances');
    const labels = await Promise.all(
      (await cycles(await chart(driver, INCOME_CHART))).map(async (c) => String(await c.getAttribute('aria-label')).split(' :')[0]),
    );
    expect(labels).toEqual(['2024 Novembre', '2024 Décembre', '2025 Janvier', '2025 Février', '2025 Mars']);

    const card = await driver.findElement(By.xpath(`//section[starts-with(@aria-label, "${INCOME_CHART}")]`));
    await (await card.findElement(By.xpath(".//summary[normalize-space(.)='Voir les chiffres']"))).click();
    // The table is built when its disclosure opens.
    await driver.wait(until.elementLocated(By.css('section[aria-label^="Revenus"] tbody tr')), 5000);
    expect(await cellsOf(driver, `section[aria-label^="Revenus"] tbody tr`)).toEqual([
      ['2024 Novembre', '2\u202f000 €', '1\u202f050 €', '25 %'],
      ['2024 Décembre', '2\u202f100 €', '1\u202f400 €', '14 %'],
      ['2025 Janvier', '2\u202f000 €', '850 €', '30 %'],
      ['2025 Février', '0 €', '810 €', '— (sans revenu)'],
      ['2025 Mars', '1\u202f234 €', '754 €', '0 %'],
    ]);
  });

  it('shows a cycle’s figures on focus and opens the dashboard on the cycle clicked', async () => {
    const { driver } = app;
    await openTab(driver, 'Tendances');
    const [, , janvier, fevrier, mars] = await cycles(await chart(driver, INCOME_CHART));
    await mars.sendKeys(Key.ARROW_LEFT);
    expect(await tooltip(driver)).toEqual([
      '2025 Février', 'Revenus 0 €', 'Dépenses 810 €', "Taux d'épargne — (sans revenu)",
    ]);
    await fevrier.sendKeys(Key.ARROW_LEFT);
    expect(await tooltip(driver)).toEqual([
      '2025 Janvier', 'Revenus 2\u202f000 €', 'Dépenses 850 €', "Taux d'épargne 30 %",
    ]);

    await janvier.click();
    await byText(driver, 'h2', 'Tableau de bord');
    const select = await driver.findElement(By.css('select[aria-label="Cycle"]'));
    expect(await select.getAttribute('value')).toBe('2025 janvier');
    const tile = async (caption: string) =>
      (await byText(driver, 'p', caption)).findElement(By.xpath('following-sibling::p')).getText();
    expect([await tile('Revenus'), await tile('Dépenses'), await tile("Taux d'épargne")]).toEqual([
      '2\u202f000 €', '850 €', '30 %',
    ]);
  });
});
