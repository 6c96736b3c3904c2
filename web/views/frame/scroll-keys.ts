// The frame's column scrolls instead of the window, so the web view's own
// keyboard scrolling reaches it only from inside. From elsewhere (the tab
// bar, the page itself) these keys scroll it as they scrolled the window.

const LINE = 40;

type Keys = Pick<KeyboardEvent, 'key' | 'shiftKey' | 'ctrlKey' | 'altKey' | 'metaKey'>;

/** How far a key scrolls a box `height` pixels high holding `scrollHeight`, as WebKit scrolls a page; undefined for other keys. */
export function scrollDelta(event: Keys, height: number, scrollHeight: number): number | undefined {
  if (event.ctrlKey || event.altKey || event.metaKey) return undefined;
  // A page keeps a line of the one before in sight.
  const page = Math.max(height * 0.875, height - LINE);
  switch (event.key) {
    case 'ArrowDown':
      return LINE;
    case 'ArrowUp':
      return -LINE;
    case 'PageDown':
      return page;
    case 'PageUp':
      return -page;
    case ' ':
      return event.shiftKey ? -page : page;
    case 'End':
      return scrollHeight;
    case 'Home':
      return -scrollHeight;
    default:
      return undefined;
  }
}
