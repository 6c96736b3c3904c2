// Brotli bytes of the page as the host embeds it (quality 11, window 22, as
// the bundle compiler): all of it, what the start loads, and each module
// loaded later on demand. The goal for what the start loads: at most 25,000 B.
import { readdirSync, readFileSync, rmSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { build } from 'vite';

const out = mkdtempSync(join(tmpdir(), 'tallybook-bundle-'));
await build({ configFile: 'vite.config.ts', logLevel: 'silent', build: { outDir: out } });

const files = (dir: string): string[] =>
  readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? files(join(dir, e.name)) : [relative(out, join(dir, e.name))],
  );
const brotli = (path: string) =>
  brotliCompressSync(readFileSync(join(out, path)), {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22 },
  }).length;

// What the entry document names, then every module those import statically.
const start = new Set<string>();
const visit = (path: string) => {
  if (start.has(path)) return;
  start.add(path);
  const text = readFileSync(join(out, path), 'utf8');
  const base = path.slice(0, path.lastIndexOf('/') + 1);
  for (const [, name] of text.matchAll(/(?:src|href)="\/([^"]+)"/g)) visit(name);
  for (const [, name] of text.matchAll(/(?:from|import)\s*"\.\/([^"]+)"/g)) visit(base + name);
};
visit('index.html');

const all = files(out);
const sum = (list: string[]) => list.reduce((total, path) => total + brotli(path), 0);
console.log(`page bundle, Brotli: ${sum(all)} bytes in all, ${sum([...start])} bytes loaded at start`);
for (const path of all.filter((p) => !start.has(p) && p.startsWith('_app/immutable/'))) {
  console.log(`  on demand: ${path} ${brotli(path)} bytes`);
}
rmSync(out, { recursive: true, force: true });
