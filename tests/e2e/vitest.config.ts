import { defineConfig } from 'vitest/config';

// The real app under WebKitWebDriver: one file at a time, generous timeouts.
export default defineConfig({
  test: {
    root: '.',
    include: ['tests/e2e/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // WebKitWebDriver has been seen, once in many runs, to stall a click that
    // opens a confirmation; a second try on a fresh app tells that from a fault.
    retry: 1,
    setupFiles: ['tests/e2e/attempts.ts'],
    // Saves land 250 ms after a change, downloads and restarts take longer.
    expect: { poll: { timeout: 5000, interval: 50 } },
  },
});
