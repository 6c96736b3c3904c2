import { By, type WebDriver } from 'selenium-webdriver';
import { byText, click, openTab, typeDate } from './pages';

export interface Entry {
  basket: string;
  subCategory: string;
  description: string;
  amount: string;
  /** YYYY-MM-DD */
  date: string;
}

/** Fills the Saisie form as a user would and submits it. */
export async function enter(driver: WebDriver, entry: Entry): Promise<void> {
  await fill(driver, entry);
  await submit(driver);
  await byText(driver, 'button', '✓ Enregistré');
}

export async function fill(driver: WebDriver, entry: Entry): Promise<void> {
  await openTab(driver, 'Saisie');
  // The basket comes first: choosing it sets the direction and the sub-category.
  await click(driver, 'button', entry.basket);
  await driver.findElement(By.css('input[aria-label="Montant"]')).sendKeys(entry.amount);
  await driver.findElement(By.css('input[placeholder^="Ex."]')).sendKeys(entry.description);
  const subCategory = await driver.findElement(By.css('input[list="entry-suggestions"]'));
  await subCategory.clear();
  await subCategory.sendKeys(entry.subCategory);
  await typeDate(await driver.findElement(By.css('input[type="date"]')), entry.date);
}

export async function submit(driver: WebDriver): Promise<void> {
  await driver.findElement(By.css('button[type="submit"]')).click();
}
