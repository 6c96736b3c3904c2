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
