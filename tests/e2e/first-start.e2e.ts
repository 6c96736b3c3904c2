import { afterEach, expect, it } from 'vitest';
import { By } from 'selenium-webdriver';
import { App } from './app';
import { keepScreenshot } from './pages';

let app: App | undefined;
afterEach(async () => app?.stop());

it('opens on the dashboard in a Tallybook window with an 800 × 600 page and no host bridge but sync\'s', async () => {
  app = await App.start();
  await app.ready();
  const { driver } = app;
  expect(await driver.getTitle()).toBe('Tallybook');
  const size = await driver.executeScript('return [innerWidth, innerHeight]');
  expect(size).toEqual([800, 600]);
  const bridges = await driver.executeScript(
    `const handlers = window.webkit.messageHandlers;
    return [typeof handlers.tallybookSync, ['tallybook', 'external', 'ipc'].map((n) => typeof handlers[n]),
      Object.keys(window).filter(k => /tauri|ipc|bridge|external/i.test(k))]`,
  );
  expect(bridges).toEqual(['object', ['undefined', 'undefined', 'undefined'], []]);
  const body = await driver.findElement(By.css('body')).getText();
  expect(body).toContain('(auto)');
});

it('leads a newcomer from the empty dashboard, with the baskets and the cycle explained', async () => {
  app = await App.start();
  await app.ready();
  const { driver } = app;
  const intro = await driver.findElement(By.xpath("//section[h3[normalize-space(.)='Comment ça marche']]")).getText();
  expect(intro).toContain('Besoin 35 %, Envie 20 %, Développement 10 %, Épargne 35 %');
  await keepScreenshot(driver, 'first-start');
  await driver.findElement(By.xpath("//button[normalize-space(.)='Saisir une opération']")).click();
  await driver.findElement(By.css('[aria-label="Montant"]'));
});
