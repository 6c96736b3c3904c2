import type { Component } from 'svelte';
import type { TabId } from './tabs';

/** Every tab but the dashboard, whose code is in the start bundle. */
export type LazyTab = Exclude<TabId, 'dashboard'>;

// The frame hands every view `onopen`; only the trends take it, the others ignore it.
type View = Component<any>;

// Each view is a module of its own, so the start fetches and parses only the dashboard's code.
const MODULES: Record<LazyTab, () => Promise<{ default: View }>> = {
  saisie: () => import('../entry/EntryForm.svelte'),
  tendances: () => import('../trends/TrendsView.svelte'),
  import: () => import('../import/ImportView.svelte'),
  historique: () => import('../ledger/LedgerView.svelte'),
  reglages: () => import('../settings/SettingsView.svelte'),
};

const PRELOAD_DELAY_MS = 200;

const requested = new Map<LazyTab, Promise<void>>();
let loaded = $state.raw<Partial<Record<LazyTab, View>>>({});
let warming = $state.raw<View | undefined>();

function load(id: LazyTab): Promise<void> {
  let done = requested.get(id);
  if (!done) {
    done = MODULES[id]().then((module) => {
      loaded = { ...loaded, [id]: module.default };
    });
    // A failed load is tried again at the next visit.
    done.catch(() => requested.delete(id));
    requested.set(id, done);
  }
  return done;
}

/** The view's component once its code is loaded (reactive); until then undefined, and the load is started. */
export function viewOf(id: LazyTab): View | undefined {
  const view = loaded[id];
  if (!view) void load(id).catch((error: unknown) => console.error(error));
  return view;
}

/** The view to draw once out of sight (reactive), or undefined. */
export function warmingView(): View | undefined {
  return warming;
}

/**
 * Loads every view's code one module per task, once the page has painted and
 * has nothing else to do, so that a first visit waits neither for the module
 * nor for the trends' first computation. Then the trends are drawn once, out
 * of sight: WebKit's first drawing of a view pays for compiling its code,
 * shaping its texts and rasterising its shapes, and the charts are the
 * heaviest first drawing of the app. Returns what stops it, for the frame's
 * end.
 */
export function preloadViews(): () => void {
  let stopped = false;
  const order = Object.keys(MODULES) as LazyTab[];
  const step = (work: () => void) => whenIdle(() => stopped || work());
  const next = () => {
    const id = order.shift();
    if (id) void load(id).then(() => step(next), () => step(next));
    else void import('../trends/TrendsView.svelte').then((module) => step(() => {
      module.prepareTrends();
      step(() => warm(module.default));
    }));
  };
  // The first frame with the dashboard is drawn, and a moment given to any input, before the first load.
  requestAnimationFrame(() => setTimeout(() => step(next), PRELOAD_DELAY_MS));
  return () => {
    stopped = true;
    warming = undefined;
  };
}

// Mounted for one painted frame, then dropped.
function warm(view: View): void {
  warming = view;
  requestAnimationFrame(() => setTimeout(() => (warming = undefined)));
}

function whenIdle(callback: () => void): void {
  if ('requestIdleCallback' in globalThis) requestIdleCallback(callback, { timeout: 1000 });
  else setTimeout(callback, 0);
}
