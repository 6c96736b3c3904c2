import { numberOf, textOf } from './field-value';
import { countedAmount } from './stored-amount';
import { BUDGET_PANIERS, type BudgetConfig, type Transaction } from './vocabulary';

/** One budget basket against its target share of income. */
export interface BudgetLine {
  panier: string;
  reel: number;
  reelPct: number;
  ciblePct: number;
  cibleEur: number;
  ecart: number;
  bon: boolean;
}

/** Spending of one sub-category within one basket. */
export interface SubCategoryTotal {
  label: string;
  panier: string;
  total: number;
}

/** The figures of one budget cycle shown by the dashboard. */
export interface CycleSummary {
  cycle: string;
  revenus: number;
  depenses: number;
  besoin: number;
  envie: number;
  dev: number;
  impots: number;
  epargneBrute: number;
  utilisationEpargne: number;
  epargneNette: number;
  capacite: number;
  tauxEpargne: number;
  solde: number;
  budget: BudgetLine[];
  topSousCategories: SubCategoryTotal[];
  nbTransactions: number;
}

const SPENDING_PANIERS: readonly string[] = ['Besoin', 'Envie', 'Développement'];
const TOP_COUNT = 6;

// Restored records and targets may hold text or nothing as a number; unreadable ones count as 0.
function figureOf(field: unknown): number {
  const value = numberOf(field);
  return Number.isFinite(value) ? value : 0;
}

/** Totals per sub-category of spending; created in first-seen order. */
class SpendingGroups {
  private readonly byPanier = new Map<string, Map<string, SubCategoryTotal>>();
  private readonly created: SubCategoryTotal[] = [];

  add(panier: string, sousCategorie: unknown, montant: number): void {
    const label = (typeof sousCategorie === 'string' ? sousCategorie : textOf(sousCategorie)) || panier;
    let labels = this.byPanier.get(panier);
    if (!labels) this.byPanier.set(panier, (labels = new Map()));
    let group = labels.get(label);
    if (!group) {
      group = { label, panier, total: 0 };
      labels.set(label, group);
      this.created.push(group);
    }
    group.total += Math.abs(montant);
  }

  all(): SubCategoryTotal[] {
    return [...this.created];
  }

  top(): SubCategoryTotal[] {
    // Array sort is stable: equal totals keep their creation order.
    return [...this.created].sort((a, b) => b.total - a.total).slice(0, TOP_COUNT);
  }
}

function budgetLine(panier: string, reel: number, revenus: number, config: BudgetConfig): BudgetLine {
  const ciblePct = figureOf(config?.cibles?.[panier]);
  const cibleEur = (ciblePct / 100) * revenus;
  const ecart = reel - cibleEur;
  const divisor = revenus === 0 ? 1 : revenus;
  return {
    panier,
    reel,
    reelPct: Math.round((reel / divisor) * 100),
    ciblePct,
    cibleEur,
    ecart,
    bon: panier === 'Épargne' ? ecart >= 0 : ecart <= 0,
  };
}

/**
 * Running totals of one cycle's transactions, read out as its summary. The
 * dashboard's one cycle and the trends' every cycle are summed by this alone,
 * so their figures agree.
 */
export class CycleTotals {
  private readonly sums = new Map<string, number>();
  private readonly groups = new SpendingGroups();
  private utilisation = 0;
  private solde = 0;
  private count = 0;

  add(t: Transaction): void {
    const montant = countedAmount(t.montant);
    this.count += 1;
    this.solde += montant;
    this.sums.set(t.panier, (this.sums.get(t.panier) ?? 0) + montant);
    if (t.panier === 'Hors budget' && t.sousCategorie === 'Utilisation épargne') this.utilisation += montant;
    if (montant < 0 && SPENDING_PANIERS.includes(t.panier)) this.groups.add(t.panier, t.sousCategorie, montant);
  }

  /** Spending per sub-category, every group in order of creation. */
  subCategories(): SubCategoryTotal[] {
    return this.groups.all();
  }

  summary(cycle: string, config: BudgetConfig): CycleSummary {
    const sumOf = (panier: string) => this.sums.get(panier) ?? 0;
    const revenus = sumOf('Revenus');
    const besoin = Math.abs(sumOf('Besoin'));
    const envie = Math.abs(sumOf('Envie'));
    const dev = Math.abs(sumOf('Développement'));
    const epargneBrute = Math.abs(sumOf('Épargne'));
    const utilisationEpargne = Math.abs(this.utilisation);
    const epargneNette = epargneBrute - utilisationEpargne;
    const depenses = besoin + envie + dev;
    const reels: Record<string, number> = { Besoin: besoin, Envie: envie, Développement: dev, Épargne: epargneNette };

    return {
      cycle,
      revenus,
      depenses,
      besoin,
      envie,
      dev,
      impots: Math.abs(sumOf('Impôts')),
      epargneBrute,
      utilisationEpargne,
      epargneNette,
      capacite: revenus - depenses,
      tauxEpargne: revenus > 0 ? epargneNette / revenus : 0,
      solde: this.solde,
      budget: BUDGET_PANIERS.map((panier) => budgetLine(panier, reels[panier], revenus, config)),
      topSousCategories: this.groups.top(),
      nbTransactions: this.count,
    };
  }
}

/** The dashboard figures of the transactions whose `cycle` is exactly `cycle`. */
export function summarizeCycle(
  transactions: readonly Transaction[],
  cycle: string,
  config: BudgetConfig,
): CycleSummary {
  const totals = new CycleTotals();
  for (const t of transactions) {
    if (textOf(t.cycle) === cycle) totals.add(t);
  }
  return totals.summary(cycle, config);
}
