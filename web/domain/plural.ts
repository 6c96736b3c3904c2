// French agreement with a count: 0 and 1 take the singular, 2 and more the plural.

import { formatCount } from './money';

/** The word as it agrees with `count`: (2, "ligne") → "lignes", (0, "ligne") → "ligne". */
export function agreeing(count: number, word: string): string {
  return count > 1 ? `${word}s` : word;
}

/** "0 opération", "3 opérations", or with a participle "3 opérations supprimées". */
export function operationCount(count: number, participle?: string): string {
  const words = `${count} ${agreeing(count, 'opération')}`;
  return participle === undefined ? words : `${words} ${agreeing(count, participle)}`;
}

/** As `operationCount`, the thousands grouped: "1 234 opérations". */
export function groupedOperationCount(count: number): string {
  return `${formatCount(count)} ${agreeing(count, 'opération')}`;
}
