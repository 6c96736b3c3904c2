import { defineConfig, type Plugin } from 'vitest/config';
import { fileURLToPath } from 'node:url';
import { svelte } from '@sveltejs/vite-plugin-svelte';

/**
 * The layout the host embeds: the entry document, the two small data files
 * under /_app/, and the boot script inside the body's wrapper (Vite would put
 * it in the head) with a preload of every module it starts.
 */
function hostLayout(): Plugin {
  return {
    name: 'tallybook-host-layout',
    apply: 'build',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: '_app/env.js', source: 'export const env={}\n' });
      this.emitFile({
        type: 'asset',
        fileName: '_app/version.json',
        source: JSON.stringify({ version: String(Date.now()) }),
      });
    },
    transformIndexHtml: {
      order: 'post',
      handler(html) {
        const entry = /\s*<script type="module" crossorigin src="([^"]+)"><\/script>/.exec(html);
        if (!entry) throw new Error('entry script not found in index.html');
        const src = entry[1];
        return html
          .replace(entry[0], `\n    <link rel="modulepreload" crossorigin href="${src}">`)
          .replace(
            '<div style="display: contents"></div>',
            `<div style="display: contents">\n      <script type="module" crossorigin src="${src}"></script>\n    </div>`,
          );
      },
    },
  };
}

const SIDE_EFFECT_FREE = /\/web\/|\/node_modules\/svelte\/src\/internal\/(client|shared)\//;

export default defineConfig({
  root: 'web',
  plugins: [
    svelte({ configFile: fileURLToPath(new URL('svelte.config.js', import.meta.url)) }),
    hostLayout(),
  ],
  build: {
    outDir: '../build/web',
    emptyOutDir: true,
    assetsDir: '_app/immutable',
    // A view loaded on demand brings its own stylesheet, and shows once it is loaded.
    cssCodeSplit: true,
    // The web view knows module preloads: no polyfill at start.
    modulePreload: { polyfill: false },
    rolldownOptions: {
      // Our modules and Svelte's runtime do nothing when imported but define
      // things (stylesheets aside): so declared, a module that only a view
      // loaded on demand uses goes with that view instead of into the start.
      treeshake: {
        moduleSideEffects: (id: string) => id.endsWith('.css') || !SIDE_EFFECT_FREE.test(id),
      },
    },
  },
  test: {
    root: '.',
    projects: [
      {
        extends: true,
        test: { name: 'unit', include: ['web/**/*.test.ts'], exclude: ['web/views/**'], environment: 'node' },
      },
      {
        // Components run on a DOM with Svelte's browser build.
        extends: true,
        resolve: { conditions: ['browser'] },
        test: {
          name: 'views',
          include: ['web/views/**/*.test.ts'],
          environment: 'jsdom',
          setupFiles: ['@testing-library/svelte/vitest'],
        },
      },
    ],
  },
});
