// The page's modules point one way: views → import → store → domain, views → sync → store,
// and a screen's folder reaches another only through `shared/` (or the frame's lazy loading).
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const WEB = resolve(dirname(new URL(import.meta.url).pathname));
const SOURCE = /\.(ts|svelte)$/;
const SPECIFIER = /(?:from\s+|import\s*\(\s*|import\s+)['"](\.{1,2}\/[^'"]+)['"]/g;
const STYLESHEET = /\.css$/;
const SUFFIXES = ['', '.ts', '.svelte.ts', '/index.ts'];

const sources = (dir: string): string[] =>
  readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'fixtures' ? [] : sources(path);
    return SOURCE.test(entry.name) && !entry.name.includes('.test.') ? [path] : [];
  });

function target(from: string, specifier: string): string {
  const base = resolve(dirname(from), specifier);
  const found = SUFFIXES.map((suffix) => base + suffix).find((path) => files.has(path));
  if (!found) throw new Error(`${relative(WEB, from)}: cannot resolve ${specifier}`);
  return found;
}

const files = new Set(sources(WEB));
const imports = new Map(
  [...files].map((file) => [file, [...readFileSync(file, 'utf8').matchAll(SPECIFIER)].filter((m) => !STYLESHEET.test(m[1])).map((m) => target(file, m[1]))]),
);
const name = (file: string) => relative(WEB, file);

/** Each import circle, once, as the chain of files around it. */
function circles(): string[][] {
  const found: string[][] = [];
  const state = new Map<string, 'open' | 'done'>();
  const path: string[] = [];
  const visit = (file: string) => {
    state.set(file, 'open');
    path.push(file);
    for (const next of imports.get(file) ?? []) {
      if (state.get(next) === 'open') found.push(path.slice(path.indexOf(next)).map(name));
      else if (!state.has(next)) visit(next);
    }
    path.pop();
    state.set(file, 'done');
  };
  for (const file of files) if (!state.has(file)) visit(file);
  return found;
}

// The lower layers each layer may not reach.
const FORBIDDEN: Record<string, string[]> = {
  domain: ['store', 'import', 'sync', 'views'],
  store: ['import', 'sync', 'views'],
  import: ['sync', 'views'],
  sync: ['import', 'views'],
};

const layerOf = (file: string) => name(file).split('/')[0];
const screenOf = (file: string) => (name(file).startsWith('views/') ? name(file).split('/')[1] : null);

describe('module layers', () => {
  it('has no import circle', () => {
    expect(circles()).toEqual([]);
  });

  it('points downwards only', () => {
    const upward = [...imports].flatMap(([file, targets]) =>
      targets.filter((t) => FORBIDDEN[layerOf(file)]?.includes(layerOf(t))).map((t) => `${name(file)} → ${name(t)}`),
    );
    expect(upward).toEqual([]);
  });

  it('keeps each screen to its own folder, shared/ and, for the frame, the screens it shows', () => {
    const crossing = [...imports].flatMap(([file, targets]) => {
      const from = screenOf(file);
      if (!from || from === 'frame') return [];
      return targets
        .filter((t) => screenOf(t) !== null && screenOf(t) !== from && screenOf(t) !== 'shared')
        .map((t) => `${name(file)} → ${name(t)}`);
    });
    expect(crossing).toEqual([]);
  });
});
