export {
  PANIERS,
  BUDGET_PANIERS,
  PANIER_COLORS,
  SOUS_CATEGORIES,
  DEFAULT_CONFIG,
  DEFAULT_SOUS_CATEGORIE,
  basketColor,
  subCategoriesOf,
  type Transaction,
  type BudgetConfig,
} from './vocabulary';
export {
  MOIS,
  DEFAULT_CYCLE_START_DAY,
  cycleBounds,
  cycleLabel,
  cycleStartDay,
  countDated,
  currentCycle,
  formatLongDate,
  relabelCycles,
  type CycleBounds,
  cycleSortKey,
  listCycles,
  shownCycle,
  todayIso,
} from './cycle';
export { stripAccents } from './accents';
export { readAmountInput } from './amount-input';
export { readPercentInput, formatPercent, formatRate, formatShare, percentTotal } from './percent';
export { formatAmount, formatCount, formatEuros, formatSignedEuros } from './money';
export { agreeing, groupedOperationCount, operationCount } from './plural';
export { isRecord, numberOf, textOf } from './field-value';
export { countedAmount, storedAmount } from './stored-amount';
export { summarizeCycle, type CycleSummary, type BudgetLine, type SubCategoryTotal } from './summary';
export {
  MAX_EDIT_AMOUNT,
  draftOf,
  readDraft,
  type DraftField,
  type EditOutcome,
  type EditedFields,
  type TransactionDraft,
} from './transaction-edit';
