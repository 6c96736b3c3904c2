import { platform } from '../platform';
import type { BudgetDocument } from './document';

/** Records written per turn of the page's event loop: a few milliseconds of work each. */
export const SLICE = 5_000;

/**
 * The text `JSON.stringify(document)` gives, written a slice of transactions
 * at a time with a turn of the event loop between slices, so that a restore
 * point of 100,000 records never holds the page's thread for long. The
 * document's parts are never changed in place: the text is of the document
 * as it was when called, whatever changes meanwhile.
 */
export async function documentText(document: BudgetDocument): Promise<string> {
  const { version, transactions, config, importedHashes } = document;
  const slices: string[] = [];
  for (let start = 0; start < transactions.length; start += SLICE) {
    if (start > 0) await nextTurn();
    slices.push(JSON.stringify(transactions.slice(start, start + SLICE)).slice(1, -1));
  }
  const [versionText, configText, hashesText] = [version, config, importedHashes].map((part) => JSON.stringify(part));
  return `{"version":${versionText},"transactions":[${slices.join(',')}],"config":${configText},"importedHashes":${hashesText}}`;
}

const nextTurn = () => new Promise<void>((resolve) => platform.setTimeout(resolve, 0));
