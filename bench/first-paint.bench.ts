// Bytes fetched before the dashboard paints: the entry document and every
// file it names, Brotli-compressed as the bundle compiler does (quality 11,
// window 22). Goal: at most 25,000 B.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { build } from 'vite';

const GOAL = 25_000;

const out = mkdtempSync(join(tmpdir(), 'tallybook-first-paint-'));
try {
  await build({ configFile: 'vite.config.ts', logLevel: 'silent', build: { outDir: out } });
  const html = readFileSync(join(out, 'index.html'), 'utf8');
  const named = new Set([...html.matchAll(/(?:href|src)="(\/_app\/[^"]+)"/g)].map((m) => m[1]));
  let total = 0;
  for (const path of ['/index.html', ...named]) {
    const size = brotliCompressSync(readFileSync(join(out, path)), {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22 },
    }).length;
    total += size;
    console.log(`${String(size).padStart(7)} B  ${path}`);
  }
  console.log(`${String(total).padStart(7)} B  before the first paint (goal ≤ ${GOAL} B)`);
} finally {
  rmSync(out, { recursive: true, force: true });
}
