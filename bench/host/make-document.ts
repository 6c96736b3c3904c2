// Writes the stored document of someone with `size` transactions, about ten a
// day back from today: card payments from Revolut statements (with their
// import hashes), a monthly salary and rent, some manual entries.
//   npx tsx bench/host/make-document.ts <size> <file.json>
import { writeFileSync } from 'node:fs';
import { DEFAULT_CONFIG, cycleLabel, type Transaction } from '../../web/domain';
import { DOCUMENT_VERSION, deepCopy, type BudgetDocument } from '../../web/store/document';
import { makeHistory } from '../revolut';

const [size, file] = [Number(process.argv[2]), process.argv[3]];
if (!Number.isInteger(size) || size <= 0 || !file) throw new Error('usage: make-document.ts <size> <file.json>');

const DAY_MS = 86_400_000;
const iso = (ms: number) => new Date(ms).toISOString().slice(0, 10);
const today = Date.UTC(new Date().getFullYear(), new Date().getMonth(), new Date().getDate());
const merchants = makeHistory(size);

const importedHashes: string[] = [];
const transactions: Transaction[] = merchants.map((m, i) => {
  const date = iso(today - Math.floor(i / 10) * DAY_MS);
  const base = { id: crypto.randomUUID(), date, cycle: cycleLabel(date) };
  if (i % 300 === 0) {
    return { ...base, description: 'VIREMENT SALAIRE', montant: 3200, panier: 'Revenus', sousCategorie: 'Salaire' };
  }
  if (i % 300 === 150) {
    return { ...base, description: 'Loyer', montant: -950, panier: 'Besoin', sousCategorie: 'Logement' };
  }
  const montant = -Math.round(100 + ((i * 7919) % 9000)) / 100;
  if (i % 5 !== 0) importedHashes.push([date, montant.toFixed(2), m.description.toLowerCase(), ''].join('|'));
  // Card payments are spending: the history's income baskets become Envie.
  const panier = m.panier === 'Revenus' ? 'Envie' : m.panier;
  const sousCategorie = panier === m.panier ? m.sousCategorie : 'Autre';
  return { ...base, description: m.description, montant, panier, sousCategorie };
});

const document: BudgetDocument = {
  version: DOCUMENT_VERSION,
  transactions,
  config: deepCopy(DEFAULT_CONFIG),
  importedHashes,
};
writeFileSync(file, JSON.stringify(document));
