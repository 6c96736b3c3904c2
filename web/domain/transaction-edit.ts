import { readAmountInput } from './amount-input';
import { cycleLabel } from './cycle';
import { textOf } from './field-value';
import { storedAmount } from './stored-amount';
import { formatAmount } from './money';
import { DEFAULT_SOUS_CATEGORIE, PANIERS, type Transaction } from './vocabulary';

/** Largest amount an edit accepts, either way. */
export const MAX_EDIT_AMOUNT = 1_000_000_000;

/** A transaction as its editor holds it: texts as typed, the sign apart. */
export interface TransactionDraft {
  date: string;
  description: string;
  amount: string;
  income: boolean;
  basket: string;
  subCategory: string;
}

export type DraftField = 'date' | 'description' | 'amount' | 'basket';

export type EditedFields = Pick<Transaction, 'date' | 'cycle' | 'description' | 'montant' | 'panier' | 'sousCategorie'>;

export type EditOutcome =
  | { ok: true; fields: EditedFields }
  | { ok: false; errors: Partial<Record<DraftField, string>> };

function amountError(value: number | null): string | undefined {
  if (value === null) return 'Montant illisible : écris par exemple 12,50 ou 1 234,50.';
  if (value === 0) return 'Le montant ne peut pas être nul.';
  if (Math.abs(value) > MAX_EDIT_AMOUNT) return 'Montant trop grand : au plus 1 000 000 000 €.';
  return undefined;
}

/**
 * The fields an edit writes, or why it cannot be written. The cycle follows
 * the date; the typed amount is a magnitude, its sign the draft's.
 */
export function readDraft(draft: TransactionDraft, cycleStartDay: number): EditOutcome {
  const errors: Partial<Record<DraftField, string>> = {};
  const cycle = cycleLabel(draft.date, cycleStartDay);
  if (cycle === '') errors.date = 'Date invalide : choisis un jour du calendrier.';
  const description = draft.description.trim();
  if (description === '') errors.description = 'La description est obligatoire.';
  const value = readAmountInput(draft.amount);
  const amountProblem = amountError(value);
  if (amountProblem) errors.amount = amountProblem;
  if (!(PANIERS as readonly string[]).includes(draft.basket)) errors.basket = 'Choisis un panier.';
  if (Object.keys(errors).length > 0) return { ok: false, errors };
  const magnitude = Math.abs(value!);
  return {
    ok: true,
    fields: {
      date: draft.date,
      cycle,
      description,
      montant: draft.income ? magnitude : -magnitude,
      panier: draft.basket,
      sousCategorie: draft.subCategory.trim() || DEFAULT_SOUS_CATEGORIE,
    },
  };
}

/**
 * The editor's starting texts for a record. Odd fields (restored from an odd
 * backup) start empty where they cannot be read, so the editor asks for them.
 */
export function draftOf(record: Transaction): TransactionDraft {
  const value = storedAmount(record.montant);
  const readable = !Number.isNaN(value);
  return {
    date: typeof record.date === 'string' && cycleLabel(record.date) !== '' ? record.date : '',
    description: textOf(record.description),
    amount: readable ? formatAmount(Math.abs(value)).replace(/ €$/, '') : '',
    income: readable ? value >= 0 : false,
    basket: (PANIERS as readonly string[]).includes(record.panier) ? record.panier : '',
    subCategory: textOf(record.sousCategorie),
  };
}
