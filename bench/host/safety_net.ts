// The safety net in the real window, on a 100,000-transaction document: a
// replacing import (restore point first) and "Annuler" in its notice.
// Prints, as medians of several runs, the longest stretch the page's thread
// was busy while the restore point was taken and the import committed (goal
// for the restore point ≤ 100 ms), the same in the second after, when the
// document's save runs, and the time from the click on "Annuler"
// to the next frame drawn with the data back. Run after scripts/build.sh:
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" npx tsx bench/host/safety_net.ts [runs]
import { By, until } from 'selenium-webdriver';
import { App } from '../../tests/e2e/app';
import { fixture } from '../../tests/e2e/files';
import { click, openTab } from '../../tests/e2e/pages';

const RUNS = Number(process.argv[2] ?? 5);
const TRANSACTIONS = 100_000;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Writes a document of generated transactions straight into the page's record.
const FILL = `const done = arguments[0];
  const transactions = Array.from({ length: ${TRANSACTIONS} }, (_, i) => ({
    id: crypto.randomUUID(), date: '2025-' + String(1 + (i % 12)).padStart(2, '0') + '-10', cycle: '2025 mars',
    description: 'CARTE X1234 Opération numéro ' + i, montant: -((i % 5000) / 100), panier: 'Besoin', sousCategorie: 'Autre' }));
  const open = indexedDB.open('tallybook');
  open.onsuccess = () => {
    const db = open.result;
    const write = db.transaction('app', 'readwrite');
    write.objectStore('app').put({ version: 1, transactions, config: { cibles: { Besoin: 35, Envie: 20, Développement: 10, Épargne: 35 } }, importedHashes: [] }, 'data');
    write.oncomplete = () => { db.close(); done(true); };
    write.onerror = () => done(String(write.error));
  };`;

// Notes every gap between zero-delay timers, with when it ended: the longest is
// the longest busy stretch. Also notes when the import's notice appears, so
// that the document's own save, 250 ms after the change, is counted apart.
const PROBE = `window.__gaps = []; let last = performance.now();
  (function tick() { const now = performance.now(); window.__gaps.push([now, now - last]); last = now; if (window.__gaps) setTimeout(tick, 0); })();
  window.__noticeAt = Infinity;
  const watch = new MutationObserver(() => {
    if (document.body.textContent.includes('Période remplacée par l’import — ')) { window.__noticeAt = performance.now(); watch.disconnect(); }
  });
  watch.observe(document.body, { childList: true, subtree: true, characterData: true });`;

// [longest stretch up to the notice, longest after it].
const STRETCHES = `const gaps = window.__gaps; window.__gaps = null;
  const before = gaps.filter(([end, gap]) => end - gap <= window.__noticeAt).map(([, gap]) => gap);
  const after = gaps.filter(([end, gap]) => end - gap > window.__noticeAt).map(([, gap]) => gap);
  return [Math.max(0, ...before), Math.max(0, ...after)];`;

// From the click on "Annuler" to the frame after the one that shows its result.
const TIME_UNDO = `const done = arguments[0];
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Annuler');
  const start = performance.now();
  button.click();
  requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - start)));`;

const app = await App.start();
try {
  const { driver } = app;
  await app.ready();
  const filled = await driver.executeAsyncScript(FILL);
  if (filled !== true) throw new Error(`could not write the document: ${filled}`);
  await driver.navigate().refresh();
  await app.ready();

  const busy: number[] = [];
  const saving: number[] = [];
  const undo: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await openTab(driver, 'Import');
    await driver.findElement(By.css('input[type="file"][accept^=".csv"]')).sendKeys(fixture('releve_mars.csv'));
    await driver.wait(until.elementLocated(By.xpath("//button[starts-with(., 'Remplacer la période')]")), 60_000);
    await click(driver, 'button', 'Remplacer la période (2)');
    await driver.executeScript(PROBE);
    await click(driver, 'button', 'Importer 2 transactions');
    await driver.wait(until.elementLocated(By.xpath("//p[contains(., 'Période remplacée par l’import — ')]")), 60_000);
    // The document's save starts 250 ms after the change; let it land in the second figure.
    await driver.sleep(1000);
    const [restorePoint, save] = await driver.executeScript<[number, number]>(STRETCHES);
    busy.push(restorePoint);
    saving.push(save);
    undo.push(await driver.executeAsyncScript<number>(TIME_UNDO));
  }
  console.log(
    `replacing import on ${TRANSACTIONS} transactions, restore point first: longest busy stretch of the page's thread ` +
      `up to its notice median ${median(busy).toFixed(0)} ms (goal for the restore point ≤ 100 ms), ` +
      `in the second after it, when the document is saved, ${median(saving).toFixed(0)} ms; "Annuler" to the frame drawn: ` +
      `median ${median(undo).toFixed(0)} ms (goal ≤ 50 ms), ${RUNS} runs`,
  );
} finally {
  await app.stop();
}
