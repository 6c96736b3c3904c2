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
