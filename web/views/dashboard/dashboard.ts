import { formatEuros } from '../../domain';

/** How a figure is judged; each has its colour in the theme. */
export type Judgement = 'good' | 'middling' | 'bad';

/** Balances: good when nothing was lost. */
export function signJudgement(value: number): Judgement {
  return value >= 0 ? 'good' : 'bad';
}

/** The savings rate, judged on the unrounded fraction. */
export function rateJudgement(rate: number): Judgement {
  if (rate >= 0.2) return 'good';
  return rate >= 0 ? 'middling' : 'bad';
}

/** Width of a bar's fill in percent of its track. */
export function fillPercent(pct: number): number {
  return Math.min(100, Math.max(0, pct));
}

/** Left edge of the target marker in percent of the track; never past its end. */
export function markerPercent(pct: number): number {
  return Math.min(100, pct);
}

/** Savings taken back, as a loss: "−120 €", and "0 €" when nothing was, never "−0 €". */
export function takenBackText(amount: number): string {
  const text = formatEuros(amount);
  return /[1-9]/.test(text) ? `\u2212${text}` : text;
}
