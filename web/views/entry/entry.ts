import { DEFAULT_CYCLE_START_DAY, DEFAULT_SOUS_CATEGORIE, cycleLabel, type Transaction } from '../../domain';

/** What stands in the entry form. */
export interface EntryDraft {
  description: string;
  /** null while the field is empty or unreadable. */
  amount: number | null;
  basket: string;
  subCategory: string;
  date: string;
  income: boolean;
}

export function isValidEntry(draft: EntryDraft): boolean {
  return draft.description.trim() !== '' && draft.amount !== null && draft.amount > 0;
}

/** The new transaction, fields in the order they are written to backups. */
export function entryRecord(draft: EntryDraft, startDay = DEFAULT_CYCLE_START_DAY): Omit<Transaction, 'id'> {
  const amount = Math.abs(draft.amount ?? 0);
  return {
    date: draft.date,
    cycle: cycleLabel(draft.date, startDay),
    description: draft.description.trim(),
    montant: draft.income ? amount : -amount,
    panier: draft.basket,
    sousCategorie: draft.subCategory.trim() || DEFAULT_SOUS_CATEGORIE,
  };
}
