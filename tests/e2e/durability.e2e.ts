import { afterEach, expect, it } from 'vitest';
import { App, isRunning } from './app';
import { fill, submit } from './entry-form';
import { openTab, storedTransactions, textsOf } from './pages';

let app: App | undefined;
afterEach(async () => app?.stop());

const RECORD = { basket: 'Envie', subCategory: 'Sortie', description: 'Dernier café', amount: '3.2', date: '2025-06-12' };

const windows = (app: App) => app.driver.getAllWindowHandles().then((handles) => handles.length);

it.each([
  ['Quit', async (app: App) => {
    await app.pressKeys('ctrl+q');
    await expect.poll(() => isRunning(app.pid)).toBe(false);
  }],
  // Under WebDriver the app outlives its last window: end it the hard way
  // the moment the window is gone, as the process would end without WebDriver.
  ['closing the window', async (app: App) => {
    await app.pressKeys('ctrl+w');
    await expect.poll(() => windows(app)).toBe(0);
    await app.kill();
  }],
  ['ending the WebDriver session', (app: App) => app.stop()],
])('keeps a record added just before %s', async (_, end) => {
  app = await App.start();
  await app.ready();
  const { driver, home } = app;
  await fill(driver, RECORD);
  await app.focusWindow();
  // Nothing in between: the save is still 250 ms away when the end comes.
  await submit(driver);
  await end(app);
  await app.stop();

  app = await App.start(home);
  await app.ready();
  expect((await storedTransactions(app.driver)).map((t) => t.description)).toEqual(['Dernier café']);
  await openTab(app.driver, 'Historique');
  expect(await textsOf(app.driver, '.row .amount')).toEqual(['-3,20 €']);
});
