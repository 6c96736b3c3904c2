import { NO_FILTERS, type LedgerFilters } from './ledger';

/**
 * The ledger's search, filters and order. Kept here rather than in the view
 * so that they survive switching tabs while the app runs; never saved.
 */
export const ledgerFilters: LedgerFilters = $state({ ...NO_FILTERS });

export function clearLedgerFilters(): void {
  Object.assign(ledgerFilters, NO_FILTERS);
}
