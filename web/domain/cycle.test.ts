import { describe, expect, it, vi } from 'vitest';
import {
  countDated,
  currentCycle,
  cycleBounds,
  cycleLabel,
  cycleSortKey,
  cycleStartDay,
  formatLongDate,
  shownCycle,
  listCycles,
  relabelCycles,
  todayIso,
} from './cycle';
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
    // Month ends, leap years and year ends.
    [1, '2024-02-29', '2024 février'],
    [1, '2023-02-28', '2023 février'],
    [1, '2023-03-01', '2023 mars'],
    [1, '2024-04-30', '2024 avril'],
    [15, '2024-01-31', '2024 février'],
    [15, '2024-02-29', '2024 mars'],
    [15, '2025-01-14', '2025 janvier'],
    [15, '2024-12-31', '2025 janvier'],
    [27, '2024-01-31', '2024 février'],
    [27, '2023-02-28', '2023 mars'],
    [27, '2025-12-26', '2025 décembre'],
    [27, '2025-12-31', '2026 janvier'],
    [28, '2024-01-27', '2024 janvier'],
    [28, '2024-01-31', '2024 février'],
    [28, '2023-02-27', '2023 février'],
    [28, '2024-12-27', '2024 décembre'],
    [28, '2024-12-31', '2025 janvier'],
  ])('day %i: %s belongs to %s', (day, date, label) => {
    expect(cycleLabel(date, day)).toBe(label);
  });
});

describe('cycleBounds', () => {
  it.each([
    [1, '2024-02-10', '2024-02-01', '2024-02-29'],
    [1, '2023-02-28', '2023-02-01', '2023-02-28'],
    [1, '2024-12-31', '2024-12-01', '2024-12-31'],
    [15, '2024-03-15', '2024-03-15', '2024-04-14'],
    [15, '2024-04-14', '2024-03-15', '2024-04-14'],
    [15, '2025-01-03', '2024-12-15', '2025-01-14'],
    [27, '2024-03-26', '2024-02-27', '2024-03-26'],
    [27, '2024-12-27', '2024-12-27', '2025-01-26'],
    [28, '2024-02-29', '2024-02-28', '2024-03-27'],
    [28, '2024-01-01', '2023-12-28', '2024-01-27'],
    [2, '2024-03-01', '2024-02-02', '2024-03-01'],
  ])('day %i: %s lies in %s – %s', (day, date, first, last) => {
    expect(cycleBounds(date, day)).toEqual({ first, last });
  });

  it('has the bounds of the cycle the label names, for every day of a leap year and every start day', () => {
    const wrong: string[] = [];
    for (let startDay = 1; startDay <= 28; startDay++) {
      for (let time = Date.UTC(2023, 11, 1); time < Date.UTC(2025, 1, 1); time += 86_400_000) {
        const date = new Date(time).toISOString().slice(0, 10);
        const { first, last } = cycleBounds(date, startDay)!;
        const label = cycleLabel(date, startDay);
        const before = new Date(Date.parse(first) - 86_400_000).toISOString().slice(0, 10);
        const after = new Date(Date.parse(last) + 86_400_000).toISOString().slice(0, 10);
        const holds = first <= date && date <= last && cycleLabel(first, startDay) === label && cycleLabel(last, startDay) === label;
        const ends = cycleLabel(before, startDay) !== label && cycleLabel(after, startDay) !== label;
        if (!holds || !ends) wrong.push(`day ${startDay}: ${date} in ${first} – ${last}`);
      }
    }
    expect(wrong).toEqual([]);
  });

  it.each(['', '2024-02-30', '15/03/2024'])('is null for %j, which has no cycle', (date) => {
    expect(cycleBounds(date, 1)).toBeNull();
  });
});

it.each([
  ['2024-03-01', '1er mars 2024'],
  ['2024-02-29', '29 février 2024'],
  ['2025-12-07', '7 décembre 2025'],
  ['2025-02-29', ''],
])('formatLongDate(%j) is %j', (date, text) => {
  expect(formatLongDate(date)).toBe(text);
});

describe('relabelCycles', () => {
  const stored = [
    { id: 'a', date: '2024-03-28', cycle: '2024 avril', description: 'x', montant: -1, panier: 'Envie', sousCategorie: 'Sortie' },
    { id: 'b', date: '2024-03-05', cycle: '2024 mars', description: 'y', montant: 2, panier: 'Revenus', sousCategorie: 'Vente' },
    { id: 'c', date: '15/03/2024', cycle: 'gardé', description: 'z', montant: -3, panier: 'Besoin', sousCategorie: '' },
    { id: 'd', date: '2024-02-30', cycle: 'gardé aussi', description: 'w', montant: -4, panier: 'Besoin', sousCategorie: '' },
    { id: 'e', date: '2024-12-31', cycle: '', description: 'v', montant: -5, panier: 'Envie', sousCategorie: '', extra: 1 },
  ] as Transaction[];

  it('gives dated records the label of the new day and keeps everything else', () => {
    const relabelled = relabelCycles(stored, 1);
    expect(relabelled.map((t) => t.cycle)).toEqual(['2024 mars', '2024 mars', 'gardé', 'gardé aussi', '2024 décembre']);
    expect(relabelled.map(({ cycle: _, ...rest }) => rest)).toEqual(stored.map(({ cycle: _, ...rest }) => rest));
    expect(Object.keys(relabelled[4])).toEqual(Object.keys(stored[4]));
  });

  it('shares the records whose label does not change and copies the others', () => {
    const relabelled = relabelCycles(stored, 27);
    expect(relabelled.map((t, i) => t === stored[i])).toEqual([true, true, true, true, false]);
    expect(stored[4].cycle).toBe('');
  });

  it('counts the records a cycle can be computed for', () => {
    expect(countDated(stored)).toBe(3);
    expect(countDated([])).toBe(0);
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

describe('currentCycle', () => {
  it.each([
    [new Date(2025, 2, 26, 23, 59), 27, '2025 mars'],
    [new Date(2025, 2, 27, 0, 0), 27, '2025 avril'],
    [new Date(2025, 11, 27, 12), 27, '2026 janvier'],
    [new Date(2025, 11, 31, 23, 59), 1, '2025 décembre'],
    [new Date(2026, 0, 1, 0, 0), 1, '2026 janvier'],
    [new Date(2024, 1, 29), 15, '2024 mars'],
  ])('%s, start day %d → %s', (now, startDay, label) => {
    expect(currentCycle(now, startDay)).toBe(label);
  });
});

describe('shownCycle', () => {
  const current = '2025 avril';
  it.each([
    ['no data: the current cycle', '', [], current],
    ['the current cycle when it holds data', '', ['2025 mai', '2025 avril', '2025 mars'], current],
    ['only older cycles: the newest of them', '', ['2025 mars', '2025 février'], '2025 mars'],
    ['a chosen older cycle', '2025 février', ['2025 avril', '2025 février'], '2025 février'],
  ])('%s', (_, chosen, cycles, expected) => {
    expect(shownCycle(chosen, cycles, current)).toBe(expected);
  });
});
