import { describe, expect, it } from 'vitest';
import { fillPercent, markerPercent, rateJudgement, signJudgement, takenBackText } from './dashboard';

describe('judgements', () => {
  it.each([
    [0.2, 'good'],
    [0.196, 'middling'],
    [0, 'middling'],
    [-0.01, 'bad'],
  ])('savings rate %s is %s', (rate, judgement) => {
    expect(rateJudgement(rate)).toBe(judgement);
  });

  it.each([
    [0, 'good'],
    [-0.3, 'bad'],
  ])('balance %s is %s', (value, judgement) => {
    expect(signJudgement(value)).toBe(judgement);
  });
});

describe('bars', () => {
  it.each([
    [140, 100],
    [-20, 0],
    [42, 42],
  ])('a fill of %s%% draws %s%%', (pct, width) => {
    expect(fillPercent(pct)).toBe(width);
  });

  it.each([
    [120, 100],
    [35, 35],
    [-10, -10],
  ])('a target of %s%% puts the marker at %s%%', (pct, left) => {
    expect(markerPercent(pct)).toBe(left);
  });
});

describe('takenBackText', () => {
  it.each([
    [0, '0 €'],
    [0.4, '0 €'],
    [120, '\u2212120 €'],
    [1234.5, '\u22121\u202f235 €'],
  ])('%s → %j', (amount, text) => {
    expect(takenBackText(amount)).toBe(text);
  });
});
