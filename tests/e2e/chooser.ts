import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { expect } from 'vitest';

const xdotool = (...args: string[]) => promisify(execFile)('xdotool', args);

/** Answers the host's sync folder chooser, once it shows, with a key. */
export async function answerChooser(key: string): Promise<void> {
  const title = '^Choisir le dossier de synchronisation$';
  await expect.poll(() => xdotool('search', '--onlyvisible', '--name', title).then(() => true, () => false)).toBe(true);
  await xdotool('search', '--onlyvisible', '--name', title, 'windowfocus', '--sync');
  await xdotool('key', key);
}
