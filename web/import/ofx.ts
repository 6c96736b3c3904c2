import { readCompactDate, readLoneAmount } from './cell-reading';
import { StatementError, type StatementFormat, type StatementSummary } from './format';
import type { StatementRow } from './statement';
import { decodeEntities, isSpaceAt, memoize } from './text';

// OFX 1.x is SGML (leaf elements need no closing tag), 2.x is XML; QFX is
// OFX under another name. Both are read as a flat run of tags (`<NAME>` or
// `</NAME>`, a letter then letters, digits or dots, blanks allowed before
// ">"), each leaf's value running to the next "<"; any other "<" is text.
// The file opens on the SGML header, or on XML's declarations before <OFX>.
const OFX_START = /^\s*(OFXHEADER\s*:|(<\?[^>]*>\s*)*<OFX\s*>)/i;

/** The fields of a transaction that make its row; the others are skipped unread. */
const FIELDS = new Set(['DTPOSTED', 'TRNAMT', 'NAME', 'MEMO', 'FITID', 'TRNTYPE']);

/** Aggregates a transaction lies inside: closing one of them while a transaction is open leaves it unclosed. */
const PARENTS = new Set(['BANKTRANLIST', 'STMTRS', 'CCSTMTRS', 'STMTTRNRS', 'CCSTMTTRNRS', 'BANKMSGSRSV1', 'CREDITCARDMSGSRSV1', 'OFX']);

interface Transaction {
  start: number;
  fields: Map<string, string>;
  currency: string;
}

const SLASH = 0x2f;
const GREATER = 0x3e;
const isLetter = (code: number) => (code >= 0x41 && code <= 0x5a) || (code >= 0x61 && code <= 0x7a);
const isNameCode = (code: number) => isLetter(code) || (code >= 0x30 && code <= 0x39) || code === 0x2e;

const lineAt = (text: string, position: number) => text.slice(0, position).split('\n').length;

function fail(text: string, problem: string, position: number): never {
  throw new StatementError(`Fichier OFX illisible : ${problem} ligne ${lineAt(text, position)}`);
}

/** The leaf's text after the tag that ends at `from`, entities decoded. */
function valueAfter(text: string, from: number): string {
  const end = text.indexOf('<', from);
  return decodeEntities(text.slice(from, end < 0 ? text.length : end).trim());
}

class OfxReader {
  readonly #text: string;
  readonly #accept: (row: StatementRow) => void;
  readonly summary: StatementSummary = { format: 'OFX', ignored: 0, total: 0 };
  #currency = '';
  #account = '';
  #transaction: Transaction | null = null;
  #inCurrency = false;
  // A file writes a dozen tag names over and over.
  readonly #upperCase = memoize((name: string) => name.toUpperCase());
  // A statement's dates repeat from row to row.
  readonly #dateOf = memoize(readCompactDate);

  constructor(text: string, accept: (row: StatementRow) => void) {
    this.#text = text;
    this.#accept = accept;
  }

  // A scan by hand: a regular expression's match objects were most of the reader's garbage.
  read(): StatementSummary {
    const text = this.#text;
    for (let at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1)) {
      const closing = text.charCodeAt(at + 1) === SLASH;
      const nameStart = at + (closing ? 2 : 1);
      if (!isLetter(text.charCodeAt(nameStart))) continue;
      let nameEnd = nameStart + 1;
      while (isNameCode(text.charCodeAt(nameEnd))) nameEnd++;
      let end = nameEnd;
      while (end < text.length && isSpaceAt(text, end)) end++;
      if (text.charCodeAt(end) !== GREATER) continue;
      const name = this.#upperCase(text.slice(nameStart, nameEnd));
      if (closing) this.#close(name, at);
      else this.#open(name, at, end + 1);
    }
    if (this.#transaction) fail(text, 'balise STMTTRN non fermée', this.#transaction.start);
    return this.summary;
  }

  #open(name: string, at: number, end: number): void {
    const transaction = this.#transaction;
    if (name === 'STMTTRN') {
      if (transaction) fail(this.#text, 'balise STMTTRN non fermée', transaction.start);
      this.#transaction = { start: at, fields: new Map(), currency: this.#currency };
    } else if (name === 'CURRENCY') {
      this.#inCurrency = true;
    } else if (transaction) {
      if (name === 'CURSYM' && this.#inCurrency) transaction.currency = valueAfter(this.#text, end);
      else if (FIELDS.has(name) && !transaction.fields.has(name)) transaction.fields.set(name, valueAfter(this.#text, end));
    } else if (name === 'CURDEF') {
      this.#currency = valueAfter(this.#text, end);
    } else if (name === 'ACCTID') {
      this.#account = valueAfter(this.#text, end);
    }
  }

  #close(name: string, at: number): void {
    if (name === 'CURRENCY') this.#inCurrency = false;
    const transaction = this.#transaction;
    if (name === 'STMTTRN') {
      if (!transaction) fail(this.#text, 'balise /STMTTRN sans ouverture', at);
      this.#transaction = null;
      this.#emit(transaction);
    } else if (transaction && PARENTS.has(name)) {
      fail(this.#text, 'balise STMTTRN non fermée', transaction.start);
    }
  }

  #emit({ start, fields, currency }: Transaction): void {
    const posted = fields.get('DTPOSTED') ?? '';
    const date = this.#dateOf(posted);
    if (!date) fail(this.#text, `date DTPOSTED illisible « ${posted} »`, start);
    const amountCell = fields.get('TRNAMT') ?? '';
    const amount = readLoneAmount(amountCell);
    if (amount === null) fail(this.#text, `montant TRNAMT illisible « ${amountCell} »`, start);
    this.summary.total++;
    if (currency !== '' && this.#upperCase(currency) !== 'EUR') {
      this.summary.ignored++;
      return;
    }
    const [name, memo] = [fields.get('NAME') ?? '', fields.get('MEMO') ?? ''];
    const description = name && memo && !name.includes(memo) ? `${name} ${memo}` : name || memo;
    const fitid = fields.get('FITID') ?? '';
    // The bank's own id of the transaction: a re-import knows it even when its text changed.
    const hash = fitid
      ? ['ofx', this.#account, fitid].join('|')
      : ['ofx', this.#account, date, amount, description.toLowerCase()].join('|');
    this.#accept({ date, description, montant: Number(amount), type: fields.get('TRNTYPE') ?? '', hash });
  }
}

/** OFX and QFX statements, 1.x SGML and 2.x XML. */
export const ofxFormat: StatementFormat = {
  recognizes: (text) => OFX_START.test(text.slice(0, 4096)),
  read: (text, _answers, accept) => new OfxReader(text, accept).read(),
};
