// Lets a benchmark load the rune-based store: `.svelte.ts` modules go
// through Svelte's compiler after tsx has made them JavaScript. Import the
// modules that need it dynamically, after this one.
import { register } from 'node:module';

register('./svelte-runes-hook.mjs', import.meta.url);
