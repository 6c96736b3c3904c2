import type { BudgetConfig, Transaction } from '../domain';
import { atOnce } from '../slices';
import type { BudgetDocument } from './document';

/**
 * A document as sent to the save worker: each record the worker already got
 * goes by its number, only the others are cloned again; config and hashes go
 * only when they are other objects than before.
 */
export interface DocumentDelta {
  version: number;
  /** Each record's number, in the list's order. */
  order: number[];
  /** The records the worker does not hold yet, with their numbers. */
  fresh: [number, Transaction][];
  config?: BudgetConfig;
  importedHashes?: string[];
  /** After this message, only its records are kept on either side. */
  prune?: true;
}

/**
 * The sending side. The store replaces records, lists and config as wholes
 * and never changes them in place, so an object seen before holds what it held.
 * Numbers outlive a message, so a save costs a lookup per record and no new
 * map; both sides forget the records gone from the list only once they
 * outnumber it, when the encoder asks for it with `prune`.
 */
export class DeltaEncoder {
  #numbers = new Map<Transaction, number>();
  #next = 0;
  // A fresh encoder cannot know what the worker holds from before: the first message prunes.
  #prune = true;
  #config: BudgetConfig | undefined;
  #importedHashes: string[] | undefined;

  /** Takes the document the worker read and numbered by place as already sent. */
  seed(document: BudgetDocument): void {
    this.#numbers = new Map(document.transactions.map((record, place) => [record, place]));
    this.#next = document.transactions.length;
    this.#prune = false;
    this.#config = document.config;
    this.#importedHashes = document.importedHashes;
  }

  encode(document: BudgetDocument): DocumentDelta {
    return atOnce(this.encoding(document));
  }

  /**
   * `encode` as steps that pause every few thousand records: numbering the
   * records of a large restore, import or first sync took a tenth of a
   * second of the page's thread in one go. The document must stay as it is
   * meanwhile, as the store's documents do.
   */
  *encoding(document: BudgetDocument): Generator<void, DocumentDelta> {
    const records = document.transactions;
    const fresh: [number, Transaction][] = [];
    const order = new Array<number>(records.length);
    for (let place = 0; place < records.length; place++) {
      if (place % STRIDE === STRIDE - 1) yield;
      const record = records[place]!;
      let number = this.#numbers.get(record);
      if (number === undefined) {
        number = this.#next++;
        this.#numbers.set(record, number);
        fresh.push([number, record]);
      }
      order[place] = number;
    }
    const delta: DocumentDelta = { version: document.version, order, fresh };
    if (this.#prune || this.#numbers.size > 2 * records.length + PRUNE_MARGIN) {
      const kept = new Map<Transaction, number>();
      for (let place = 0; place < records.length; place++) {
        if (place % STRIDE === STRIDE - 1) yield;
        kept.set(records[place]!, order[place]!);
      }
      this.#numbers = kept;
      this.#prune = false;
      delta.prune = true;
    }
    if (document.config !== this.#config) delta.config = this.#config = document.config;
    if (document.importedHashes !== this.#importedHashes) {
      delta.importedHashes = this.#importedHashes = document.importedHashes;
    }
    return delta;
  }
}

// Records between two points where the numbering may pause.
const STRIDE = 2048;

// Records a small list may leave behind before they are forgotten.
const PRUNE_MARGIN = 256;

/** The receiving side: the whole document again, from the messages in the order sent. */
export class DeltaDecoder {
  #records = new Map<number, Transaction>();
  #config: BudgetConfig | undefined;
  #importedHashes: string[] = [];
  #leadingHashes: string[] = [];

  /** Numbers the records of the document read from the database by their place. */
  seed(document: BudgetDocument): void {
    const records = Array.isArray(document.transactions) ? document.transactions : [];
    this.#records = new Map(records.map((record, place) => [place, record]));
    this.#config = document.config;
    this.#importedHashes = document.importedHashes;
  }

  /** Takes records sent ahead of the delta that lists them. */
  add(fresh: DocumentDelta['fresh']): void {
    for (const [number, record] of fresh) this.#records.set(number, record);
  }

  /** Takes the leading part of the hashes of the delta to come, which lists the rest. */
  addHashes(hashes: string[]): void {
    this.#leadingHashes.push(...hashes);
  }

  decode(delta: DocumentDelta): BudgetDocument {
    this.add(delta.fresh);
    const transactions = delta.order.map((number) => {
      const record = this.#records.get(number);
      if (!record) throw new Error(`opération ${number} inconnue`);
      return record;
    });
    if (delta.prune) this.#records = new Map(delta.order.map((number, place) => [number, transactions[place]!]));
    this.#config = delta.config ?? this.#config;
    if (delta.importedHashes) {
      const leading = this.#leadingHashes;
      this.#leadingHashes = [];
      this.#importedHashes = leading.length > 0 ? [...leading, ...delta.importedHashes] : delta.importedHashes;
    }
    if (!this.#config) throw new Error('réglages absents');
    return { version: delta.version, transactions, config: this.#config, importedHashes: this.#importedHashes };
  }
}
