// @vitest-environment jsdom
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const out = mkdtempSync(join(tmpdir(), 'tallybook-build-'));
const files = (dir: string): string[] =>
  readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? files(join(dir, e.name)) : ['/' + relative(out, join(dir, e.name))],
  );

/** A head element as one comparable line. */
function headLine(e: Element): string | null {
  if (e.tagName === 'TITLE') return `title=${e.textContent}`;
  if (e.tagName !== 'META') return e.getAttribute('rel');
  return e.getAttribute('charset') ?? `${e.getAttribute('name')}=${e.getAttribute('content')}`;
}

beforeAll(async () => {
  await build({ configFile: 'vite.config.ts', logLevel: 'silent', build: { outDir: out } });
}, 60_000);
afterAll(() => rmSync(out, { recursive: true, force: true }));

describe('page build', () => {
  it('lays out the entry document, the two data files and hashed modules under /_app/immutable/', () => {
    const paths = files(out).sort();
    expect(paths).toContain('/index.html');
    expect(paths).toContain('/_app/env.js');
    expect(paths).toContain('/_app/version.json');
    const rest = paths.filter((p) => !['/index.html', '/_app/env.js', '/_app/version.json'].includes(p));
    expect(rest.every((p) => /^\/_app\/immutable\/.+[-.][\w-]{8}\.(js|css)$/.test(p))).toBe(true);
    expect(JSON.parse(readFileSync(join(out, '_app/version.json'), 'utf8'))).toEqual({
      version: expect.stringMatching(/^\d+$/),
    });
    expect(readFileSync(join(out, '_app/env.js'), 'utf8')).toMatch(/^export const env\s*=\s*\{\}/);
  });

  it('writes the head in order and only the wrapper with the boot script in the body', () => {
    const html = readFileSync(join(out, 'index.html'), 'utf8');
    const doc = new DOMParser().parseFromString(html, 'text/html');
    expect(doc.documentElement.lang).toBe('fr');
    const head = [...doc.head.children].map(headLine);
    expect(head.slice(0, 7)).toEqual([
      'utf-8',
      'viewport=width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no, viewport-fit=cover',
      'theme-color=#0a0a0a',
      'apple-mobile-web-app-capable=yes',
      'apple-mobile-web-app-status-bar-style=black-translucent',
      'apple-mobile-web-app-title=Tallybook',
      'title=Tallybook',
    ]);
    expect(head.slice(7)).toContain('modulepreload');
    // One stylesheet at start; a view loaded later brings its own.
    expect(head.slice(7).filter((rel) => rel === 'stylesheet')).toHaveLength(1);

    const [wrapper, ...others] = doc.body.children;
    expect(others).toEqual([]);
    expect(wrapper.getAttribute('style')).toBe('display: contents');
    const script = wrapper.querySelector('script')!;
    expect(script.type).toBe('module');
    const entry = script.getAttribute('src')!;
    expect(entry).toMatch(/^\/_app\/immutable\//);
    expect(doc.head.querySelector(`link[rel=modulepreload][href="${entry}"]`)).not.toBeNull();
    expect(files(out)).toContain(entry);
  });
});
