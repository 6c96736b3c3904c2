/** One line of income or expense; `montant` is positive for money coming in. */
export interface Transaction {
  id: string;
  date: string;
  cycle: string;
  description: string;
  montant: number;
  panier: string;
  sousCategorie: string;
}

/** Target share of income per budget basket, in percent. */
export interface BudgetConfig {
  cibles: Record<string, number>;
  /** Day of the month a cycle starts on, 1 to 28; absent means 27. */
  jourDebutCycle?: number;
  /** Import answers, written once the user gave one: statement state → completed. */
  etatsReleve?: Record<string, boolean>;
  /** QIF layout → "jour" or "mois" first in its dates. */
  ordreDatesQif?: Record<string, string>;
  /** CSV header line → the columns the user mapped. */
  correspondancesCsv?: Record<string, object>;
  /** The synced budget this device's copy belongs to; absent until sync is first turned on. */
  idBudgetSync?: string;
}

export const PANIERS = ['Revenus', 'Besoin', 'Envie', 'Développement', 'Épargne', 'Hors budget'] as const;

export const BUDGET_PANIERS = ['Besoin', 'Envie', 'Développement', 'Épargne'] as const;

export const PANIER_COLORS: Readonly<Record<string, string>> = Object.freeze({
  Revenus: '#22d3ee',
  Besoin: '#3b82f6',
  Envie: '#f59e0b',
  Développement: '#a78bfa',
  Épargne: '#10b981',
  'Hors budget': '#64748b',
  Impôts: '#ef4444',
  'Non catégorisé': '#9ca3af',
});

const FALLBACK_COLOR = '#9ca3af';

export const SOUS_CATEGORIES: Readonly<Record<string, readonly string[]>> = Object.freeze({
  Revenus: ['Salaire', 'Remboursement', 'Vente', 'Cadeau'],
  Besoin: [
    'Logement', 'Alimentation', 'Transport', 'Voiture', 'Santé',
    'Assurance', 'Abonnement', 'Frais bancaires', 'Sport',
  ],
  Envie: ['Restaurant divers', 'Shopping', 'Voyage', 'Sortie', 'Loisir', 'Soin', 'IT', 'Cadeau'],
  Développement: ['Formation', 'Coaching', 'IT'],
  Épargne: ['Investissement', 'Épargne de sécurité', 'Remboursement crédit'],
  'Hors budget': ['Transfert', 'Utilisation épargne', 'LMNP', 'Impôts'],
});

export const DEFAULT_SOUS_CATEGORIE = 'Autre';

export const DEFAULT_CONFIG: Readonly<BudgetConfig> = Object.freeze({
  cibles: Object.freeze({ Besoin: 35, Envie: 20, Développement: 10, Épargne: 35 }),
});

const own = (table: object, key: string) => Object.prototype.hasOwnProperty.call(table, key);

/** The basket's display colour; unknown baskets get the neutral grey. */
export function basketColor(panier: string): string {
  return own(PANIER_COLORS, panier) ? PANIER_COLORS[panier] : FALLBACK_COLOR;
}

/** Suggested sub-categories of a basket, empty for baskets without any. */
export function subCategoriesOf(panier: string): readonly string[] {
  return own(SOUS_CATEGORIES, panier) ? SOUS_CATEGORIES[panier] : [];
}
