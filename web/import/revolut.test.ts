import { describe, expect, it } from 'vitest';
import { answersOf } from './answers';
import { NO_ANSWERS, QuestionAsked, type ImportAnswers } from './format';
import { readAnyStatement } from './formats';
import type { StatementRow } from './statement';

function read(text: string, answers: ImportAnswers = NO_ANSWERS) {
  const rows: StatementRow[] = [];
  const summary = readAnyStatement(text, answers, (row) => rows.push(row));
  return { ...summary, rows };
}

function question(text: string, answers: ImportAnswers = NO_ANSWERS) {
  try {
    read(text, answers);
  } catch (error) {
    if (error instanceof QuestionAsked) return error.question;
    throw error;
  }
  return null;
}

// One statement as each language's export writes it: a card payment, a fee, a pending payment.
const ROWS = [
  ['CARD', 'Current', '2024-03-14 18:02:11', '2024-03-15 10:22:31', 'Boulangerie du Port', '-12.50', '0.00', 'EUR', 'done', '2570.71'],
  ['ATM', 'Current', '2024-03-16 10:00:00', '2024-03-16 10:00:03', 'Retrait DAB', '-40.00', '0.50', 'EUR', 'done', '2530.21'],
  ['CARD', 'Current', '2024-03-18 21:15:40', '', 'Uber Trip', '-8.40', '0.00', 'EUR', 'waiting', ''],
];
const exportIn = (header: string, done: string, waiting: string, delimiter = ',') =>
  [header, ...ROWS.map((cells) => cells.map((c) => (c === 'done' ? done : c === 'waiting' ? waiting : c)).join(delimiter))].join('\n');

const FR = exportIn('Type,Produit,Date de début,Date de fin,Description,Montant,Frais,Devise,État,Solde', 'TERMINÉ', 'EN ATTENTE');
const EN = exportIn('Type,Product,Started Date,Completed Date,Description,Amount,Fee,Currency,State,Balance', 'COMPLETED', 'PENDING');
const DE = exportIn('Art,Produkt,Datum des Beginns,Datum des Abschlusses,Beschreibung,Betrag,Gebühr,Währung,Status,Kontostand', 'ABGESCHLOSSEN', 'AUSSTEHEND');
const DE_OLD = exportIn('Typ;Produkt;Startdatum;Datum des Abschlusses;Beschreibung;Betrag;Gebühr;Währung;Status;Guthaben', 'ABGESCHLOSSEN', 'AUSSTEHEND', ';');
// Names the reader has never seen: the ten columns are told by their content.
const UNKNOWN = exportIn('Tipo,Producto,Inicio,Fin,Texto,Importe,Tasa,Moneda,Estado,Resto', 'COMPLETADO', 'PENDIENTE');
const GERMAN_ANSWERS = answersOf({ etatsReleve: { ausstehend: false } });

describe('Revolut statements in any language', () => {
  it.each([
    ['French', FR, NO_ANSWERS, 'Relevé Revolut (français)'],
    ['English', EN, NO_ANSWERS, 'Relevé Revolut (anglais)'],
    ['German', DE, GERMAN_ANSWERS, 'Relevé Revolut (allemand)'],
    ['older German', DE_OLD, GERMAN_ANSWERS, 'Relevé Revolut (allemand)'],
    ['unknown names', UNKNOWN, answersOf({ etatsReleve: { completado: true, pendiente: false } }), 'Relevé Revolut (reconnu à ses colonnes)'],
  ])('reads the %s export to the same rows and hashes', (_, text, answers, format) => {
    expect(read(text, answers)).toEqual({
      format,
      total: 3,
      ignored: 1,
      rows: [
        { date: '2024-03-15', description: 'Boulangerie du Port', montant: -12.5, type: 'CARD', hash: '2024-03-15|-12.50|boulangerie du port|2570.71' },
        { date: '2024-03-16', description: 'Retrait DAB', montant: -40.5, type: 'ATM', hash: '2024-03-16|-40.50|retrait dab|2530.21' },
      ],
    });
  });

  it('asks which unknown state means completed, with its row count, and never asks twice', () => {
    expect(question(DE)).toEqual({ kind: 'etats', states: [{ state: 'AUSSTEHEND', rows: 1 }] });
    expect(question(UNKNOWN)).toEqual({ kind: 'etats', states: [{ state: 'COMPLETADO', rows: 2 }, { state: 'PENDIENTE', rows: 1 }] });
    expect(question(DE, GERMAN_ANSWERS)).toBeNull();
    // A remembered answer outweighs the built-in meaning.
    expect(read(DE, answersOf({ etatsReleve: { abgeschlossen: false, ausstehend: false } })).rows).toHaveLength(0);
  });

  it('keeps the French and English rule: unknown states are ignored, never asked about', () => {
    const text = EN.replace('PENDING', 'SOMETHING NEW');
    expect(question(text)).toBeNull();
    expect(read(text)).toMatchObject({ total: 3, ignored: 1 });
  });

  it('repairs a header saved twice over before locating its columns', () => {
    const header = FR.slice(0, FR.indexOf('\n'));
    const latin1 = Buffer.from(header, 'utf8').toString('latin1');
    for (const twice of [latin1, latin1.replace('\u0089', '‰')]) {
      expect(read(FR.replace(header, twice))).toEqual(read(FR));
    }
  });

  it('decodes HTML entities for display while the hash keeps the text as read', () => {
    const [row] = read(EN.replace('Boulangerie du Port', 'McDonald&#39;s H&amp;M &bogus;')).rows;
    expect(row.description).toBe("McDonald's H&M &bogus;");
    expect(row.hash).toBe('2024-03-15|-12.50|mcdonald&#39;s h&amp;m &bogus;|2570.71');
  });

  it.each([
    ['French', FR, NO_ANSWERS],
    ['German', DE, GERMAN_ANSWERS],
    ['unknown names', UNKNOWN, answersOf({ etatsReleve: { completado: true, pendiente: false } })],
  ])('skips lines written above the %s header, and reads the rows as without them', (_, text, answers) => {
    const titled = `Relevé de compte,Marie Dupont\n\nDu 2024-03-01 au 2024-03-31\n${text}`;
    expect(read(titled, answers)).toEqual(read(text, answers));
  });

  it('never takes a row naming a state for a header', () => {
    const text = ['Date;Libellé;Montant', '15/03/2024;Etat;-12,50', '16/03/2024;Boulangerie;-3,00'].join('\n');
    expect(question(text)).toMatchObject({ kind: 'correspondance', header: 'Date;Libellé;Montant' });
  });

  it('does not take a ten-column table of other content for Revolut', () => {
    const text = UNKNOWN.replaceAll('EUR', 'euros');
    expect(question(text)).toMatchObject({ kind: 'correspondance' });
  });
});
