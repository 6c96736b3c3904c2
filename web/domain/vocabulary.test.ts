import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG, PANIER_COLORS, basketColor, subCategoriesOf } from './vocabulary';

describe('basketColor', () => {
  it.each([
    ['Impôts', '#ef4444'],
    ['Épargne', '#10b981'],
    ['Non catégorisé', '#9ca3af'],
    ['', '#9ca3af'],
    ['Logement', '#9ca3af'],
    ['épargne', '#9ca3af'],
    ['Epargne', '#9ca3af'],
    ['toString', '#9ca3af'],
    ['__proto__', '#9ca3af'],
  ])('%j → %s', (panier, color) => {
    expect(basketColor(panier)).toBe(color);
  });

  it('gives colours that take a two-digit alpha suffix', () => {
    for (const color of Object.values(PANIER_COLORS)) expect(`${color}22`).toMatch(/^#[0-9a-f]{8}$/);
  });
});

describe('subCategoriesOf', () => {
  it.each([
    ['Hors budget', ['Transfert', 'Utilisation épargne', 'LMNP', 'Impôts']],
    ['Impôts', []],
    ['Non catégorisé', []],
    ['constructor', []],
  ])('%j → %j', (panier, list) => {
    expect(subCategoriesOf(panier)).toEqual(list);
  });
});

it('orders the default targets as the budget lines', () => {
  expect(Object.entries(DEFAULT_CONFIG.cibles)).toEqual([
    ['Besoin', 35], ['Envie', 20], ['Développement', 10], ['Épargne', 35],
  ]);
});
