// A view holding unsaved input asks before the frame shows another one.
let guard: (() => boolean) | null = null;

/** Until the returned function is called, `mayLeave` asks `ask`. */
export function guardLeaving(ask: () => boolean): () => void {
  guard = ask;
  return () => {
    if (guard === ask) guard = null;
  };
}

/** Whether the shown view may be left: true unless its guard says no. */
export function mayLeave(): boolean {
  return guard?.() ?? true;
}
