import { defineConfig } from 'vitest/config';

// The real app under WebKitWebDriver: one file at a time, generous timeouts.
export default defineConfig({
  test: {
    root: '.',
    include: ['tests/e2e/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // Saves land 250 ms after a change, downloads and restarts take longer.
    expect: { poll: { timeout: 5000, interval: 50 } },
  },
});
