import { textOf } from '../domain';

/** A cycle label for display: each word starts upper case ("2025 mars" → "2025 Mars"). */
export function capitalizeWords(text: unknown): string {
  return textOf(text)
    .split(' ')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}
