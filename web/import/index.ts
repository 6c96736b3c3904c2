export { splitCsvLine } from './csv';
export { parseAmount } from './amount';
export {
  COMPLETED_STATES,
  HEADER_ALIASES,
  locateColumns,
  parseStatement,
  type ColumnIndexes,
  type ColumnRole,
  type ParsedStatement,
  type StatementRow,
} from './statement';
export {
  UNCATEGORIZED,
  bestCandidate,
  buildCategoryIndex,
  normalizeDescription,
  suggestCategory,
  type CategoryIndex,
  type CategoryStatus,
  type CategorySuggestion,
} from './learner';
export type { CategoryCandidate } from './related';
export { STATUS_ORDER, prepareImport, type ImportPreview, type ImportRow } from './preview';
export { EMPTY_FILE_ERROR, PendingImport, READ_ERROR, type ImportMode } from './pending.svelte';
