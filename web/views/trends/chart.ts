// Scales and marks of the trend charts, drawn by hand: a few lines each, where
// a charting library would cost more bytes than the whole view.
import { MOIS } from '../../domain';

/** Round values spanning lo…hi and zero, about `count` steps apart: a value axis. */
export function niceTicks(lo: number, hi: number, count = 4): number[] {
  let min = Math.min(0, lo);
  let max = Math.max(0, hi);
  if (min === max) max = min + count;
  const raw = (max - min) / count;
  const magnitude = 10 ** Math.floor(Math.log10(raw));
  const step = magnitude * ([1, 2, 5, 10].find((f) => f * magnitude >= raw) ?? 10);
  min = Math.floor(min / step) * step;
  max = Math.ceil(max / step) * step;
  const ticks: number[] = [];
  // Rounded so that 0.1 + 0.2 steps stay readable numbers.
  for (let v = min; v <= max + step / 2; v += step) ticks.push(Math.round(v * 1e9) / 1e9);
  return ticks;
}

/** The linear map taking `domain` onto `range`. */
export function linear(domain: readonly [number, number], range: readonly [number, number]) {
  const [d0, d1] = domain;
  const [r0, r1] = range;
  const k = d1 === d0 ? 0 : (r1 - r0) / (d1 - d0);
  return (value: number) => r0 + (value - d0) * k;
}

/** `count` equal bands from `left` to `right`: their width and centres. */
export function bands(count: number, left: number, right: number) {
  const step = (right - left) / Math.max(1, count);
  return { step, center: (i: number) => left + step * (i + 0.5) };
}

/** A polyline through the points, broken where a point is missing. */
export function linePath(points: readonly ([number, number] | null)[]): string {
  let path = '';
  let pen = false;
  for (const point of points) {
    if (!point) {
      pen = false;
      continue;
    }
    path += `${pen ? 'L' : 'M'}${round(point[0])} ${round(point[1])}`;
    pen = true;
  }
  return path;
}

const round = (v: number) => Math.round(v * 10) / 10;

const SHORT_MONTHS = [
  'janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.',
];

/** A cycle label short enough for an axis: "2025 février" → "févr. 25"; others cut at 8 letters. */
export function shortCycleLabel(label: string): string {
  const [year = '', month = ''] = label.split(' ');
  const index = (MOIS as readonly string[]).indexOf(month);
  if (/^\d{4}$/.test(year) && index >= 0) return `${SHORT_MONTHS[index]} ${year.slice(2)}`;
  return label.length > 8 ? `${label.slice(0, 7)}…` : label;
}

/** Every how many bands an axis label fits, counting from the newest. */
export function labelEvery(step: number, labelWidth: number): number {
  return Math.max(1, Math.ceil(labelWidth / Math.max(step, 1)));
}
