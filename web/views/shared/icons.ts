// Drawn rather than typed: the glyphs they replace need fonts a stock system lacks.
// Each is one path on a 24 × 24 grid, filled even-odd.

/** ◧ a square, its left half filled. */
export const SQUARE_HALF = 'M4 4h16v16H4z M12 5.5h6.5v13H12z';
/** ＋ */
export const PLUS = 'M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z';
/** ↥ an arrow rising from a bar. */
export const ARROW_FROM_BAR = 'M12 3l6.5 6.5H13.25V19h-2.5V9.5H5.5z M5 19.5h14V21H5z';
/** ≣ four lines. */
export const FOUR_LINES = 'M5 4.25h14v2H5z M5 8.75h14v2H5z M5 13.25h14v2H5z M5 17.75h14v2H5z';
/** 📊 three bars on a base line. */
export const BAR_CHART = 'M6 12h3v7H6z M10.5 6h3v13h-3z M15 9.5h3V19h-3z M4 19.5h16V21H4z';
/** ↗ an arrow rising to the right. */
export const RISING_ARROW = 'M8 5h11v11h-2V8.4L6.4 19 5 17.6 15.6 7H8z';
/** ⚙ a gear of eight teeth around a hole. */
export const GEAR =
  'M18.9 10 21.3 10.2 21.3 13.8 18.9 14 18.3 15.4 19.9 17.3 17.3 19.9 15.4 18.3 14 18.9 13.8 21.3 10.2 21.3 10 18.9 8.6 18.3 6.7 19.9 4.1 17.3 5.7 15.4 5.1 14 2.7 13.8 2.7 10.2 5.1 10 5.7 8.6 4.1 6.7 6.7 4.1 8.6 5.7 10 5.1 10.2 2.7 13.8 2.7 14 5.1 15.4 5.7 17.3 4.1 19.9 6.7 18.3 8.6z M15 12a3 3 0 1 0-6 0a3 3 0 1 0 6 0z';
