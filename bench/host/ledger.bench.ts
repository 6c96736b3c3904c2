// History in the real window with 10,000 and 100,000 transactions: click to
// rows painted, one keystroke in the search to the updated list, one saved
// edit to the updated row, a search typed in the same task as an edit.
// Page-side times (performance.now, to the painted frame that shows the change),
// median of 5, and beside each the CPU time the web process's main thread
// spent in it, which a machine busy with other work barely changes. Run after
// scripts/build.sh:
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" npx tsx bench/host/ledger.bench.ts
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { cycleLabel, subCategoriesOf, type Transaction } from '../../web/domain';
import { App } from '../../tests/e2e/app';
import { chooseFile, confirming, openTab } from '../../tests/e2e/pages';
import { cpuMs, webProcessOf } from './web-process';

const RUNS = 5;
const MERCHANTS = ['Café de la Gare', 'Carrefour Market', 'Boulangerie Élise', 'SNCF', 'Loyer', 'Pharmacie du Port', 'Décathlon', 'Salaire ACME', 'Crêperie Bastille', 'EDF'];
const BASKETS = ['Besoin', 'Envie', 'Développement', 'Épargne', 'Revenus', 'Hors budget'];

function history(size: number): Transaction[] {
  let seed = 11;
  const random = () => (seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31) / 2 ** 31;
  return Array.from({ length: size }, (_, i) => {
    const day = new Date(Date.UTC(2015, 0, 1 + Math.floor((i / size) * 3650)));
    const date = day.toISOString().slice(0, 10);
    const panier = BASKETS[Math.floor(random() * BASKETS.length)];
    const subs = subCategoriesOf(panier);
    const cents = 100 + Math.floor(random() * 20_000);
    return {
      id: `bench-${i}`,
      date,
      cycle: cycleLabel(date),
      description: `${MERCHANTS[Math.floor(random() * MERCHANTS.length)]} ${Math.floor(random() * 1000)}`,
      montant: (panier === 'Revenus' ? cents : -cents) / 100,
      panier,
      sousCategorie: subs[Math.floor(random() * subs.length)] ?? 'Autre',
    };
  }).reverse();
}

/** `step`'s own figure and the web process's main-thread CPU time across it. */
async function withCpu<T>(pid: number, step: () => Promise<T>): Promise<[T, number]> {
  const before = cpuMs(pid);
  const value = await step();
  return [value, cpuMs(pid) - before];
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Resolves once the frame after the change is painted: a frame's callbacks
// run before its style, layout and paint, a task queued from them after.
const TIMED = `
  const done = arguments[arguments.length - 1];
  const settle = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()))));
`;

async function openHistory(driver: WebDriver): Promise<number> {
  return driver.executeAsyncScript<number>(`${TIMED}
    const tab = [...document.querySelectorAll('nav button')].find((b) => b.offsetParent && b.textContent.includes('Historique'));
    const start = performance.now();
    tab.click();
    const wait = () => document.querySelector('ul[aria-label="Opérations"] li') ? settle().then((t) => done(t - start)) : requestAnimationFrame(wait);
    wait();`);
}

/**
 * [to the frame, of which the page's own script work (filtering, Svelte's
 * update), and that work with the updated list's style and layout]: what is
 * left of the frame time is the wait for the display's next frame and the paint.
 */
async function keystroke(driver: WebDriver, text: string): Promise<[number, number, number]> {
  return driver.executeAsyncScript<[number, number, number]>(`${TIMED}
    const field = document.querySelector('input[aria-label="Rechercher"]');
    const start = performance.now();
    field.value = ${JSON.stringify(text)};
    field.dispatchEvent(new Event('input', { bubbles: true }));
    // Svelte's update runs in the microtask queued by the input handler, before this one.
    queueMicrotask(() => {
      const script = performance.now() - start;
      void document.body.offsetHeight;
      const laidOut = performance.now() - start;
      settle().then((t) => done([t - start, script, laidOut]));
    });`);
}

/** Opens the first row's editor and types `amount`, after the previous edit's write is done. */
async function prepareEdit(driver: WebDriver, amount: string): Promise<void> {
  await driver.executeAsyncScript('window.tallybookFlush().then(arguments[arguments.length - 1])');
  await driver.executeScript('document.querySelector(\'ul[aria-label="Opérations"] li button:not([aria-label])\').click()');
  const form = await driver.findElement(By.css('form[aria-label="Modifier l’opération"]'));
  const id = String(await form.findElement(By.xpath(".//label[.='Montant']")).getAttribute('for'));
  await driver.executeScript(`const f = document.getElementById(arguments[0]); f.value = arguments[1]; f.dispatchEvent(new Event('input', { bubbles: true }));`, id, amount);
}

/** [to the frame, to the updated row laid out]. */
async function saveEdit(driver: WebDriver): Promise<[number, number]> {
  return driver.executeAsyncScript<[number, number]>(`${TIMED}
    const save = [...document.querySelectorAll('form button')].find((b) => b.textContent === 'Enregistrer');
    const start = performance.now();
    save.click();
    queueMicrotask(() => {
      void document.body.offsetHeight;
      const laidOut = performance.now() - start;
      settle().then((t) => done([t - start, laidOut]));
    });`);
}

/** Saves the open edit and types in the search in the same task: the search meets the changed list first. Script time of the keystroke. */
async function searchRightAfterSave(driver: WebDriver, text: string): Promise<number> {
  return driver.executeAsyncScript<number>(`${TIMED}
    const save = [...document.querySelectorAll('form button')].find((b) => b.textContent === 'Enregistrer');
    const field = document.querySelector('input[aria-label="Rechercher"]');
    save.click();
    // After Svelte's update for the save, queued by the click.
    queueMicrotask(() => {
      const start = performance.now();
      field.value = ${JSON.stringify(text)};
      field.dispatchEvent(new Event('input', { bubbles: true }));
      queueMicrotask(() => done(performance.now() - start));
    });`);
}

async function measure(size: number): Promise<void> {
  const app = await App.start();
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: 120_000 });
    await app.ready();
    const path = join(app.home, 'bench.json');
    writeFileSync(path, JSON.stringify({ version: 1, transactions: history(size), config: { cibles: {} }, importedHashes: [] }));
    await openTab(driver, 'Historique');
    const restore = () => chooseFile(driver, 'input[type="file"][accept^=".json"]', path);
    await confirming(driver, restore, 'Remplacer TOUTES les données actuelles par ce fichier JSON ?', true);
    await driver.wait(async () => (await driver.findElements(By.css('ul[aria-label="Opérations"] li'))).length > 0, 120_000);
    // The restore's own write done, so that it does not run beneath the figures below.
    await driver.executeAsyncScript('window.tallybookFlush().then(arguments[arguments.length - 1])');

    const web = webProcessOf(app.pid);
    const timed = async <T>(step: () => Promise<T>, times: number[], cpu: number[]) => {
      const [value, used] = await withCpu(web, step);
      times.push(Array.isArray(value) ? value[0] : (value as number));
      cpu.push(used);
      return value;
    };

    // A frame with no change: what the machine and WebDriver add to every figure below.
    const [idle, idleCpu] = [[] as number[], [] as number[]];
    for (let i = 0; i < RUNS; i++) {
      await timed(() => driver.executeAsyncScript<number>(`${TIMED}
        const start = performance.now();
        settle().then((t) => done(t - start));`), idle, idleCpu);
    }
    const [opens, openCpu] = [[] as number[], [] as number[]];
    for (let i = 0; i < RUNS; i++) {
      await openTab(driver, 'Dashboard');
      await timed(() => openHistory(driver), opens, openCpu);
    }
    const [[firstKey], firstKeyCpu] = await withCpu(web, () => keystroke(driver, 'x'));
    await keystroke(driver, '');
    const [keys, keyCpu, keyScripts, keyLayouts] = [[] as number[], [] as number[], [] as number[], [] as number[]];
    for (const text of ['c', 'ca', 'caf', 'cafe', 'cafe 1']) {
      const [, script, laidOut] = await timed(() => keystroke(driver, text), keys, keyCpu);
      keyScripts.push(script);
      keyLayouts.push(laidOut);
    }
    await keystroke(driver, '');
    const [edits, editCpu, editLayouts, writes] = [[] as number[], [] as number[], [] as number[], [] as number[]];
    for (let i = 0; i < RUNS; i++) {
      await prepareEdit(driver, `${i + 1},50`);
      editLayouts.push((await timed(() => saveEdit(driver), edits, editCpu))[1]);
      // The write the edit scheduled, started at once.
      writes.push(await driver.executeAsyncScript<number>(`const done = arguments[arguments.length - 1];
        const start = performance.now(); window.tallybookFlush().then(() => done(performance.now() - start));`));
    }

    const afterEdit: number[] = [];
    for (let i = 0; i < RUNS; i++) {
      await prepareEdit(driver, `${i + 1},25`);
      afterEdit.push(await searchRightAfterSave(driver, 'x'));
      await keystroke(driver, '');
    }

    const ms = (values: number[]) => `median ${median(values).toFixed(1)} ms  [${values.map((v) => v.toFixed(1)).join(', ')}]`;
    const cpu = (values: number[]) => `      main-thread CPU ${ms(values)}`;
    console.log(`${size.toLocaleString('en')} transactions`);
    console.log(`  idle frame (baseline) ${ms(idle)}`);
    console.log(cpu(idleCpu));
    console.log(`  open History          ${ms(opens)}`);
    console.log(cpu(openCpu));
    console.log(`  first search keystroke ${firstKey.toFixed(1)} ms, main-thread CPU ${firstKeyCpu.toFixed(1)} ms (texts built while the tab was shown)`);
    console.log(`  search keystroke      ${ms(keys)}`);
    console.log(`    of which script     ${ms(keyScripts)}`);
    console.log(`    to the list laid out ${ms(keyLayouts)}`);
    console.log(cpu(keyCpu));
    console.log(`  save one edit         ${ms(edits)}`);
    console.log(`    to the row laid out ${ms(editLayouts)}`);
    console.log(cpu(editCpu));
    console.log(`  search in the task of a saved edit, script ${ms(afterEdit)} (patches the search's texts of the edited record)`);
    console.log(`  its document write    ${ms(writes)} (started 250 ms after the edit, off the input path)`);
  } finally {
    await app.stop();
  }
}

for (const size of [10_000, 100_000]) await measure(size);
