// Targets are typed the French way ("17,5") and written back the same way;
// every percentage shown is written the French way too, a space before "%".

const TYPED_PERCENT = /^(\d{1,3})(?:[.,](\d))?\s*%?$/;

/**
 * A typed target share: a whole number or one decimal from 0 to 100, with an
 * optional "%". null for anything else, so the form can refuse it.
 */
export function readPercentInput(text: string): number | null {
  const match = TYPED_PERCENT.exec(text.trim());
  if (!match) return null;
  const value = Number(`${match[1]}.${match[2] ?? '0'}`);
  return value <= 100 ? value : null;
}

/** 17.5 → "17,5", 35 → "35". */
export function formatPercent(value: number): string {
  return String(value).replace('.', ',');
}

/** 17.5 → "17,5 %". */
export function formatShare(value: number): string {
  return `${formatPercent(value)} %`;
}

/** The sum of shares to one decimal, free of binary rounding noise (0.1 + 0.2). */
export function percentTotal(values: readonly number[]): number {
  return Math.round(values.reduce((sum, value) => sum + value * 10, 0)) / 10;
}

/** A fraction as whole percent, halves rounded up: 0.125 → "13 %", -0.125 → "-12 %". */
export function formatRate(rate: number): string {
  return `${Math.round(rate * 100) + 0} %`;
}
