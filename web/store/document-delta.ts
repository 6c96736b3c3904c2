import type { BudgetConfig, Transaction } from '../domain';
import type { BudgetDocument } from './document';

/**
 * A document as sent to the save worker: each record the worker already got
 * with the previous message goes by its number, only the others are cloned
 * again; config and hashes go only when they are other objects than before.
 */
export interface DocumentDelta {
  version: number;
  /** Each record's number, in the list's order. */
  order: number[];
  /** The records the previous message did not hold, with their numbers. */
  fresh: [number, Transaction][];
  config?: BudgetConfig;
  importedHashes?: string[];
}

/**
 * The sending side. The store replaces records, lists and config as wholes
 * and never changes them in place, so an object seen before holds what it held.
 */
export class DeltaEncoder {
  #numbers = new Map<Transaction, number>();
  #next = 0;
  #config: BudgetConfig | undefined;
  #importedHashes: string[] | undefined;

  /** Takes the document the worker read and numbered by place as already sent. */
  seed(document: BudgetDocument): void {
    this.#numbers = new Map(document.transactions.map((record, place) => [record, place]));
    this.#next = document.transactions.length;
    this.#config = document.config;
    this.#importedHashes = document.importedHashes;
  }

  encode(document: BudgetDocument): DocumentDelta {
    const numbers = new Map<Transaction, number>();
    const fresh: [number, Transaction][] = [];
    const order = document.transactions.map((record) => {
      let number = numbers.get(record) ?? this.#numbers.get(record);
      if (number === undefined) {
        number = this.#next++;
        fresh.push([number, record]);
      }
      numbers.set(record, number);
      return number;
    });
    // Only the last message's records are kept on either side.
    this.#numbers = numbers;
    const delta: DocumentDelta = { version: document.version, order, fresh };
    if (document.config !== this.#config) delta.config = this.#config = document.config;
    if (document.importedHashes !== this.#importedHashes) {
      delta.importedHashes = this.#importedHashes = document.importedHashes;
    }
    return delta;
  }
}

/** The receiving side: the whole document again, from the messages in the order sent. */
export class DeltaDecoder {
  #records = new Map<number, Transaction>();
  #config: BudgetConfig | undefined;
  #importedHashes: string[] = [];

  /** Numbers the records of the document read from the database by their place. */
  seed(document: BudgetDocument): void {
    const records = Array.isArray(document.transactions) ? document.transactions : [];
    this.#records = new Map(records.map((record, place) => [place, record]));
    this.#config = document.config;
    this.#importedHashes = document.importedHashes;
  }

  decode(delta: DocumentDelta): BudgetDocument {
    for (const [number, record] of delta.fresh) this.#records.set(number, record);
    const records = new Map<number, Transaction>();
    const transactions = delta.order.map((number) => {
      const record = this.#records.get(number);
      if (!record) throw new Error(`opération ${number} inconnue`);
      records.set(number, record);
      return record;
    });
    this.#records = records;
    this.#config = delta.config ?? this.#config;
    this.#importedHashes = delta.importedHashes ?? this.#importedHashes;
    if (!this.#config) throw new Error('réglages absents');
    return { version: delta.version, transactions, config: this.#config, importedHashes: this.#importedHashes };
  }
}
