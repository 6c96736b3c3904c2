import { amountText } from './amount';
import { StatementError, type StatementFormat, type StatementSummary } from './format';
import type { StatementRow } from './statement';
import { decodeEntities, memoize } from './text';

// OFX 1.x is SGML (leaf elements need no closing tag), 2.x is XML; QFX is
// OFX under another name. Both are read as a flat run of tags, each leaf's
// value running to the next "<".
const TAG = /<(\/?)([A-Za-z][A-Za-z0-9.]*)\s*>/g;
// The file opens on the SGML header, or on XML's declarations before <OFX>.
const OFX_START = /^\s*(OFXHEADER\s*:|(<\?[^>]*>\s*)*<OFX\s*>)/i;
const DATE = /^(\d{4})(\d{2})(\d{2})/;
const AMOUNT = /^[+-]?(\d+([.,]\d*)?|[.,]\d+)$/;

/** Aggregates a transaction lies inside: closing one of them while a transaction is open leaves it unclosed. */
const PARENTS = new Set(['BANKTRANLIST', 'STMTRS', 'CCSTMTRS', 'STMTTRNRS', 'CCSTMTTRNRS', 'BANKMSGSRSV1', 'CREDITCARDMSGSRSV1', 'OFX']);

interface Transaction {
  start: number;
  fields: Map<string, string>;
  currency: string;
}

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

  constructor(text: string, accept: (row: StatementRow) => void) {
    this.#text = text;
    this.#accept = accept;
  }

  read(): StatementSummary {
    const text = this.#text;
    TAG.lastIndex = 0;
    for (let match = TAG.exec(text); match; match = TAG.exec(text)) {
      const name = this.#upperCase(match[2]);
      if (match[1] === '/') this.#close(name, match.index);
      else this.#open(name, match.index, TAG.lastIndex);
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
      else if (!transaction.fields.has(name)) transaction.fields.set(name, valueAfter(this.#text, end));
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
    const day = DATE.exec(posted);
    if (!day) fail(this.#text, `date DTPOSTED illisible « ${posted} »`, start);
    const amountCell = fields.get('TRNAMT') ?? '';
    if (!AMOUNT.test(amountCell)) fail(this.#text, `montant TRNAMT illisible « ${amountCell} »`, start);
    this.summary.total++;
    const devise = currency.toUpperCase();
    if (devise !== '' && devise !== 'EUR') {
      this.summary.ignored++;
      return;
    }
    const date = `${day[1]}-${day[2]}-${day[3]}`;
    const amount = amountText(amountCell.replace(',', '.'), '');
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
