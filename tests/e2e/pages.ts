import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { By, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import type { BudgetDocument } from '../../web/store';

/**
 * Clicks the tab of that name in whichever tab bar the width shows, then waits
 * for its view: a view's code loads on its first visit, and the main region
 * is busy until the view is shown.
 */
export async function openTab(driver: WebDriver, label: string): Promise<void> {
  for (const button of await driver.findElements(By.xpath(`//nav//button[contains(., '${label}')]`))) {
    if (!(await button.isDisplayed())) continue;
    await button.click();
    await driver.wait(async () => (await button.getAttribute('aria-current')) === 'page', 5000);
    await driver.wait(async () => (await driver.findElements(By.css('main[aria-busy="true"]'))).length === 0, 5000);
    return;
  }
  throw new Error(`no tab "${label}" on screen`);
}

/** The rendered texts of every element matching `css`, in page order. */
export async function textsOf(driver: WebDriver, css: string): Promise<string[]> {
  const elements = await driver.findElements(By.css(css));
  return Promise.all(elements.map((element) => element.getText()));
}

/**
 * Text of an element cut with an ellipsis (overflow: hidden): WebKitWebDriver
 * reports such elements' text as empty, so this reads the DOM's.
 */
export async function clippedTexts(driver: WebDriver, css: string): Promise<string[]> {
  const elements = await driver.findElements(By.css(css));
  return Promise.all(elements.map(async (element) => String(await element.getProperty('textContent')).trim()));
}

/** For every element matching `css`, the rendered texts of its children. */
export async function cellsOf(driver: WebDriver, css: string): Promise<string[][]> {
  const rows = await driver.findElements(By.css(css));
  return Promise.all(
    rows.map(async (row) => Promise.all((await row.findElements(By.xpath('./*'))).map((cell) => cell.getText()))),
  );
}

/** The first element holding exactly `text` (a button, a caption…). */
export function byText(driver: WebDriver, css: string, text: string): Promise<WebElement> {
  return driver.findElement(By.xpath(`//${css}[normalize-space(.)=${xpathLiteral(text)}]`));
}

/** The field a visible label names, by the label's `for`, by nesting, or by `aria-label`. */
export function labelled(driver: WebDriver, label: string): Promise<WebElement> {
  const text = xpathLiteral(label);
  return driver.findElement(
    By.xpath(`//*[@id=//label[normalize-space(.)=${text}]/@for] | //label[contains(., ${text})]//input | //input[@aria-label=${text}]`),
  );
}

export async function click(driver: WebDriver, css: string, text: string): Promise<void> {
  await (await byText(driver, css, text)).click();
}

/** Brings an element to the middle of the view, clear of sticky headers and footers. */
export async function scrollToMiddle(driver: WebDriver, element: WebElement): Promise<void> {
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
}

/** Scrolls the box that scrolls the element to its end, as a user drags its scrollbar down; returns how far it went. */
export function scrollToEnd(driver: WebDriver, element: WebElement): Promise<number> {
  return driver.executeScript(
    `let box = arguments[0].parentElement;
    while (box && !/auto|scroll/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    box ??= document.scrollingElement;
    box.scrollTop = box.scrollHeight;
    return box.scrollTop;`,
    element,
  );
}

/** Scrolls every box back to its top. */
export async function scrollToTop(driver: WebDriver): Promise<void> {
  await driver.executeScript('for (const box of [document.scrollingElement, ...document.querySelectorAll("*")]) if (box.scrollTop) box.scrollTop = 0;');
}

/** Picks the option with that value in a drop-down list. */
export async function choose(driver: WebDriver, select: WebElement, value: string): Promise<void> {
  await scrollToMiddle(driver, select);
  await select.findElement(By.css(`option[value=${JSON.stringify(value)}]`)).click();
}

/** Hands a file to a (hidden) file input, as the file chooser would. */
// Date fields read day/month/year: the host gives the page the French locale.
export async function typeDate(field: WebElement, iso: string): Promise<void> {
  const [year, month, day] = iso.split('-');
  await field.clear();
  await field.sendKeys(`${day}/${month}/${year}`);
}

export async function chooseFile(driver: WebDriver, input: string, path: string): Promise<void> {
  await driver.findElement(By.css(input)).sendKeys(path);
}

/**
 * Does `action`, which opens the page's confirmation dialog, checks the
 * question and answers it. The action's command returns only once the dialog
 * is answered (a file input's change handler blocks in confirm()), so it is
 * awaited last.
 */
export async function confirming(
  driver: WebDriver,
  action: () => Promise<void>,
  question: string,
  accept: boolean,
): Promise<void> {
  const done = action();
  const alert = await driver.wait(until.alertIsPresent(), 5000);
  const text = await alert.getText();
  if (accept) await alert.accept();
  else await alert.dismiss();
  await done;
  if (text !== question) throw new Error(`confirmation asked "${text}"`);
}

/** The record that the page keeps in its IndexedDB, read straight from the database. */
export function storedDocument(driver: WebDriver): Promise<BudgetDocument | null> {
  return driver.executeScript(`return new Promise((resolve, reject) => {
    const open = indexedDB.open('tallybook');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const read = db.transaction('app').objectStore('app').get('data');
      read.onsuccess = () => { db.close(); resolve(read.result ?? null); };
      read.onerror = () => { db.close(); reject(read.error); };
    };
  })`);
}

export async function storedTransactions(driver: WebDriver): Promise<BudgetDocument['transactions']> {
  return (await storedDocument(driver))?.transactions ?? [];
}

/** Today's date on this machine as the page writes it (YYYY-MM-DD, local time). */
export function todayIso(): string {
  const now = new Date();
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

function xpathLiteral(text: string): string {
  if (!text.includes("'")) return `'${text}'`;
  if (!text.includes('"')) return `"${text}"`;
  return `concat('${text.replaceAll("'", `', "'", '`)}')`;
}

/** Keeps a picture beside the tabs' screenshots, for a look by eye. */
export async function keepScreenshot(driver: WebDriver, name: string): Promise<void> {
  const folder = resolve('build/e2e-screenshots');
  mkdirSync(folder, { recursive: true });
  // A screenshot can show an older frame: wait for two more paints first.
  await driver.executeScript('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
  writeFileSync(join(folder, `${name}.png`), Buffer.from(await driver.takeScreenshot(), 'base64'));
}
