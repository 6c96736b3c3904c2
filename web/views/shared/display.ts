import { textOf } from '../../domain';

/** A cycle label for display: each word starts upper case ("2025 mars" → "2025 Mars"). */
export function capitalizeWords(text: unknown): string {
  return textOf(text)
    .split(' ')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}

/** A moment as "15/12/2026 à 20:14", local time. */
export function formatDateTime(ms: number): string {
  const date = new Date(ms);
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(date.getDate())}/${two(date.getMonth() + 1)}/${date.getFullYear()} à ${two(date.getHours())}:${two(date.getMinutes())}`;
}
