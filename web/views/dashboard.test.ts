import { describe, expect, it } from 'vitest';
import { fillPercent, formatRate, markerPercent, rateJudgement, signJudgement } from './dashboard';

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

describe('formatRate', () => {
  it.each([
    [0.196, '20%'],
    [0.125, '13%'],
    [-0.125, '-12%'],
    [-0.004, '0%'],
    [-1.5, '-150%'],
    [12.345, '1235%'],
  ])('%s → %s', (rate, text) => {
    expect(formatRate(rate)).toBe(text);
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
