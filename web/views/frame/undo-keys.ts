export type HistoryAction = 'undo' | 'redo';

// Inputs that take no typing, so have no undo of their own.
const NOT_TEXT = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

/** True where the web view's own undo applies: a field or area that takes typing. */
export function isTextField(element: Element | null): boolean {
  if (!element) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) return !NOT_TEXT.has(element.type);
  return (element as HTMLElement).isContentEditable === true;
}

/** Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo. */
export function historyKey(event: KeyboardEvent): HistoryAction | undefined {
  if (!event.ctrlKey || event.altKey || event.metaKey) return undefined;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y' && !event.shiftKey) return 'redo';
  return undefined;
}
