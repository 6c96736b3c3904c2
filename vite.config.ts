import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';

export default defineConfig({
  root: 'web',
  plugins: [svelte()],
  build: {
    outDir: '../build/web',
    emptyOutDir: true,
    assetsDir: '_app/immutable',
  },
  test: {
    root: '.',
    include: ['web/**/*.test.ts'],
    environment: 'node',
  },
});
