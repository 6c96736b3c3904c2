import { expect, it } from 'vitest';
import { relabelQuestion, targetTexts } from './settings';

it.each([
  [0, 'Recalculer les cycles de 0 opération ?'],
  [1, 'Recalculer les cycles de 1 opération ?'],
  [2, 'Recalculer les cycles de 2 opérations ?'],
  [12_345, 'Recalculer les cycles de 12\u202f345 opérations ?'],
])('asks about %d records: %j', (count, question) => {
  expect(relabelQuestion(count)).toBe(question);
});

it.each([
  [{ Besoin: 35, Envie: 17.5, Développement: '10', Épargne: null }, ['35', '17,5', '10', '']],
  [{ Besoin: 'abc', Envie: {}, Développement: '', Épargne: Infinity }, ['', '', '', '']],
  ['text', ['', '', '', '']],
  [null, ['', '', '', '']],
])('shows stored targets %j in the fields as %j', (cibles, texts) => {
  expect(Object.values(targetTexts(cibles))).toEqual(texts);
});
