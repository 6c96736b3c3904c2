import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { answersOf } from './answers';
import type { CsvMapping } from './format';
import { readAnyStatement } from './formats';
import type { StatementRow } from './statement';

const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url), 'utf8');

// Every past import is bound by these rows and hashes: they were written out
// from the readers before any change to how dates and amounts are read.
const BEFORE: Record<string, unknown> = JSON.parse(fixture('tidy-rows.json'));

const NONE = { montant: -1, debit: -1, credit: -1, solde: -1, devise: -1 };
const MAPPINGS: Record<string, CsvMapping> = {
  'Date opération;Libellé;Débit;Crédit;Solde': { ...NONE, date: 0, description: 1, debit: 2, credit: 3, solde: 4, formatDate: 'jj/mm/aaaa', separateurDecimal: ',' },
  'Posted,Payee,Amount,Currency': { ...NONE, date: 0, description: 1, montant: 2, devise: 3, formatDate: 'mm/jj/aaaa', separateurDecimal: '.' },
};

describe('a tidy file of each format', () => {
  it.each(Object.keys(BEFORE))('%s gives the same rows and hashes as before', (name) => {
    const rows: StatementRow[] = [];
    const summary = readAnyStatement(fixture(name), answersOf({ correspondancesCsv: MAPPINGS }), (row) => rows.push(row));
    expect({ ...summary, rows }).toEqual(BEFORE[name]);
  });
});
