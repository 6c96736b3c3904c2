import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';

/** A file under tests/e2e/fixtures, as an absolute path for a file input. */
export function fixture(name: string): string {
  return resolve('tests/e2e/fixtures', name);
}

/** The file's text, or undefined while it is not there (a download still under way). */
export function textOf(path: string): string | undefined {
  return existsSync(path) ? readFileSync(path, 'utf8') : undefined;
}
