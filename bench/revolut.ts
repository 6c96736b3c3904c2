// Revolut-shaped statements and histories for the import benchmark.
// Deterministic, so every run measures the same data.
import { PANIERS, subCategoriesOf, type Transaction } from '../web/domain';

let seed = 7;
function random(): number {
  seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31;
  return seed / 2 ** 31;
}
const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];
const ALPHABET = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ'];
const letters = (n: number) => Array.from({ length: n }, () => pick(ALPHABET)).join('');

const BRANDS = [
  'Carrefour', 'Monoprix', 'Lidl', 'Franprix', 'Picard', 'Boulangerie', 'Pharmacie', 'Uber', 'Bolt', 'SNCF',
  'Total', 'Shell', 'Netflix', 'Spotify', 'Amazon', 'Fnac', 'Decathlon', 'Ikea', 'Leroy Merlin', 'Apple',
  'Google', 'Deliveroo', 'Uber Eats', 'Starbucks', 'McDonalds', 'Cafe', 'Bar', 'Cinema', 'Free Mobile', 'EDF',
];
const PLACES = ['City', 'Market', 'du Port', 'Centrale', 'Paris', 'Lyon', 'Nantes', 'Gare', 'Express', 'Bastille', 'Online', 'Store'];

/** About 3,000 distinct merchants: a brand, a place, sometimes a payment reference. */
function merchant(): string {
  const name = `${pick(BRANDS)} ${pick(PLACES)}`;
  return random() < 0.1 ? `${name} *${letters(2)}${Math.floor(random() * 100)}` : name;
}

export function makeHistory(size: number): Transaction[] {
  return Array.from({ length: size }, (_, i) => {
    const panier = random() < 0.05 ? 'Non catégorisé' : pick(PANIERS);
    return {
      id: String(i), date: '2023-06-01', cycle: '2023 juin', description: merchant(), montant: -10,
      panier, sousCategorie: pick([...subCategoriesOf(panier), 'Autre']),
    };
  });
}

const HEADER = 'Type,Product,Started Date,Completed Date,Description,Amount,Fee,Currency,State,Balance';

/**
 * A statement of `size` rows. With `known`, descriptions are taken from the
 * history, so most match an entry exactly; otherwise every description is a
 * new text holding a known merchant, so every row goes through the fallback.
 */
export function makeStatement(size: number, history: readonly Transaction[], known: boolean): string {
  const lines = [HEADER];
  let balance = 10_000;
  for (let i = 0; i < size; i++) {
    const day = new Date(Date.UTC(2024, 0, 1 + Math.floor((i / size) * 365)));
    const date = `${day.toISOString().slice(0, 10)} ${String(i % 24).padStart(2, '0')}:14:07`;
    const description = known ? pick(history).description : `CARTE ${pick(history).description} ${letters(6)}`;
    const amount = -(1 + Math.floor(random() * 15_000) / 100);
    const state = random() < 0.03 ? 'PENDING' : 'COMPLETED';
    balance += amount;
    const quoted = description.includes(',') ? `"${description}"` : description;
    lines.push(`CARD_PAYMENT,Current,${date},${state === 'PENDING' ? '' : date},${quoted},${amount.toFixed(2)},0.00,EUR,${state},${balance.toFixed(2)}`);
  }
  return lines.join('\n');
}
