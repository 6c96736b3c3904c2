import type { CategoryStatus } from '../../import/learner';

export const STATUS_LABELS: Readonly<Record<CategoryStatus, string>> = Object.freeze({
  todo: 'À catégoriser',
  suggested: 'Suggéré',
  auto: 'Auto',
});

export const STATUS_COLORS: Readonly<Record<CategoryStatus, string>> = Object.freeze({
  todo: '#ef4444',
  suggested: '#f59e0b',
  auto: '#10b981',
});
