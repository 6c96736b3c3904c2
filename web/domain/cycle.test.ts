import { describe, expect, it, vi } from 'vitest';
import { cycleLabel, cycleSortKey, cycleStartDay, listCycles, todayIso } from './cycle';
import type { Transaction } from './vocabulary';

const withCycles = (...cycles: unknown[]) => cycles.map((cycle) => ({ cycle }) as Transaction);

describe('cycleLabel', () => {
  it.each([
    ['2025-03-01', '2025 mars'],
    ['2025-03-26', '2025 mars'],
    ['2025-03-27', '2025 avril'],
    ['2025-03-31', '2025 avril'],
    ['2025-01-26', '2025 janvier'],
    ['2025-01-31', '2025 février'],
    ['2024-02-27', '2024 mars'],
    ['2024-02-29', '2024 mars'],
    ['2024-12-26', '2024 décembre'],
    ['2024-12-27', '2025 janvier'],
    ['2024-12-31', '2025 janvier'],
    ['2025-07-28', '2025 août'],
    ['2025-01-30', '2025 février'],
  ])('%s belongs to %s', (date, label) => {
    expect(cycleLabel(date)).toBe(label);
  });

  it.each([
    ['', 'empty'],
    ['abc', 'letters'],
    ['2025-3-05', 'one-digit month'],
    ['05/03/2025', 'another form'],
    ['2025-03-05T10:00', 'a time'],
    [' 2025-03-05', 'a leading blank'],
    ['2025-13-01', 'month 13'],
    ['2025-00-10', 'month 0'],
    ['2025-03-00', 'day 0'],
    ['2025-02-29', 'no 29 February that year'],
    ['1900-02-29', 'no 29 February in 1900'],
    ['2025-04-31', '31 April'],
    [20250305, 'a number'],
    [undefined, 'nothing'],
  ] as [unknown, string][])('%j (%s) has no cycle', (date) => {
    expect(cycleLabel(date as string)).toBe('');
  });
});

describe('cycleLabel with a start day', () => {
  it.each([
    [1, '2024-03-01', '2024 mars'],
    [1, '2024-03-31', '2024 mars'],
    [1, '2024-12-31', '2024 décembre'],
    [1, '2025-01-01', '2025 janvier'],
    [15, '2024-03-14', '2024 mars'],
    [15, '2024-03-15', '2024 avril'],
    [15, '2024-04-14', '2024 avril'],
    [15, '2024-12-15', '2025 janvier'],
    [27, '2024-02-27', '2024 mars'],
    [27, '2024-03-26', '2024 mars'],
    [28, '2024-02-27', '2024 février'],
    [28, '2024-02-28', '2024 mars'],
    [28, '2024-02-29', '2024 mars'],
    [28, '2023-02-28', '2023 mars'],
    [28, '2024-12-28', '2025 janvier'],
  ])('day %i: %s belongs to %s', (day, date, label) => {
    expect(cycleLabel(date, day)).toBe(label);
  });
});

describe('cycleStartDay', () => {
  it.each([
    [{ jourDebutCycle: 1 }, 1],
    [{ jourDebutCycle: 28 }, 28],
    [{ jourDebutCycle: 15 }, 15],
    [{}, 27],
    [{ jourDebutCycle: 0 }, 27],
    [{ jourDebutCycle: 29 }, 27],
    [{ jourDebutCycle: 12.5 }, 27],
    [{ jourDebutCycle: '5' }, 27],
    [{ jourDebutCycle: null }, 27],
    [null, 27],
    [undefined, 27],
  ])('%j → %i', (config, day) => {
    expect(cycleStartDay(config)).toBe(day);
  });
});

describe('cycleSortKey', () => {
  it.each([
    ['2025 mars', 202503],
    ['2024 décembre', 202412],
    ['2025 janvier', 202501],
    ['2025 Mars', 202500],
    ['2025 fevrier', 202500],
    ['2025', 202500],
    ['2025 mars extra', 202503],
  ])('%j → %d', (label, key) => {
    expect(cycleSortKey(label)).toBe(key);
  });

  it.each(['', 'mars 2025', ' 2025 mars'])('%j has no numeric key', (label) => {
    expect(cycleSortKey(label)).toBeNaN();
  });
});

describe('listCycles', () => {
  it('lists distinct labels newest first, across a year end', () => {
    const list = withCycles('2024 décembre', '2025 janvier', '2024 décembre', '', '2024 novembre');
    expect(listCycles(list)).toEqual(['2025 janvier', '2024 décembre', '2024 novembre']);
  });

  it.each([
    [[]],
    [withCycles('', '')],
    [withCycles(undefined, null, '')],
  ])('is empty without usable labels: %j', (list) => {
    expect(listCycles(list)).toEqual([]);
  });

  it('lists labels that are no text as their text, numbers by their year', () => {
    expect(listCycles(withCycles(202503, '2025 mars', true, null))).toEqual(['202503', '2025 mars', 'true']);
  });

  it('orders equal keys and yearless labels by text, whatever the records’ order', () => {
    const labels = ['n/a', '2025 Mars', '-5 mars', '2024 mars', '2025 fevrier', 'autre', '2025 mars', ' 2025 avril'];
    const expected = ['2025 mars', '2025 Mars', '2025 fevrier', '2024 mars', ' 2025 avril', '-5 mars', 'autre', 'n/a'];
    expect(listCycles(withCycles(...labels))).toEqual(expected);
    expect(listCycles(withCycles(...labels.reverse()))).toEqual(expected);
  });
});

describe('todayIso', () => {
  it.each([
    [new Date(2025, 2, 5), '2025-03-05'],
    [new Date(2025, 11, 31, 23, 59, 59), '2025-12-31'],
    [new Date(2026, 0, 1, 0, 0, 0), '2026-01-01'],
  ])('%s → %s', (now, iso) => {
    expect(todayIso(now)).toBe(iso);
  });

  it('reads today’s local date without an argument', () => {
    vi.useFakeTimers({ now: new Date(2025, 6, 14, 23, 30) });
    try {
      expect(todayIso()).toBe('2025-07-14');
    } finally {
      vi.useRealTimers();
    }
  });
});
