// Module hook for bench/svelte-runes.ts: compiles runes in `.svelte.ts` modules once tsx has made them JavaScript.
import { compileModule } from 'svelte/compiler';
import { fileURLToPath } from 'node:url';

/** @type {import('node:module').LoadHook} */
export async function load(url, context, nextLoad) {
  const result = await nextLoad(url, context);
  if (!/\.svelte\.(ts|js)$/.test(url)) return result;
  const { js } = compileModule(String(result.source), { filename: fileURLToPath(url), generate: 'client' });
  return { ...result, source: js.code, shortCircuit: true };
}
