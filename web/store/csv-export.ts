import { formatAmount, textOf, todayIso, type Transaction } from '../domain';

export const CSV_MEDIA_TYPE = 'text/csv;charset=utf-8';

const HEADER = ['Date', 'Cycle mensuel', 'Description', 'Montant', 'Panier', 'Sous-catégorie'];

/** The transactions as semicolon-separated lines for a spreadsheet. */
export function transactionsToCsv(transactions: readonly Transaction[]): string {
  const lines = transactions.map((t) =>
    [t.date, t.cycle, t.description, formatAmount(t.montant), t.panier, t.sousCategorie]
      .map(field)
      .join(';'),
  );
  return [HEADER.join(';'), ...lines].join('\n');
}

export function csvFileName(now: Date): string {
  return `transactions-${todayIso(now)}.csv`;
}

// Restored records may hold anything; a missing value is an empty field.
function field(value: unknown): string {
  const text = textOf(value);
  return /["\n;]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}
