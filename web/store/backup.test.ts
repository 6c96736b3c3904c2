import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../domain';
import { backupFileName, parseDocument, serializeDocument } from './backup';
import { freshDocument } from './document';

const MISSING = 'Format JSON invalide : « transactions » manquant.';

describe('serializeDocument', () => {
  it('writes the default document as exactly thirteen lines without a final line feed', () => {
    expect(serializeDocument(freshDocument())).toBe(
      [
        '{',
        '  "version": 1,',
        '  "transactions": [],',
        '  "config": {',
        '    "cibles": {',
        '      "Besoin": 35,',
        '      "Envie": 20,',
        '      "Développement": 10,',
        '      "Épargne": 35',
        '    }',
        '  },',
        '  "importedHashes": []',
        '}',
      ].join('\n'),
    );
  });

  it.each([
    ['quote and backslash', 'a"b\\c', '"a\\"b\\\\c"'],
    ['named controls', '\b\f\n\r\t', '"\\b\\f\\n\\r\\t"'],
    ['other controls in lower-case hex', '\u0001\u001f', '"\\u0001\\u001f"'],
    ['letters, euro, narrow space and slash as themselves', 'é € \u202f a/b', '"é € \u202f a/b"'],
  ])('escapes strings: %s', (_, description, written) => {
    const text = serializeDocument({ ...freshDocument(), transactions: [{ description } as never] });
    expect(text).toContain(`"description": ${written}`);
  });

  it.each([
    [-750, '-750'],
    [-12.5, '-12.5'],
    [0.1, '0.1'],
    [0.1 + 0.2, '0.30000000000000004'],
    [-0, '0'],
  ])('writes %s as %s', (montant, written) => {
    const text = serializeDocument({ ...freshDocument(), transactions: [{ montant } as never] });
    expect(text).toContain(`"montant": ${written}\n`);
  });
});

describe('parseDocument', () => {
  it.each(['{}', '[]', 'null', '42', '"text"', 'false', '{"transactions": {}}', '{"transactions": null}'])(
    'refuses %s without a transactions list',
    (text) => expect(() => parseDocument(text)).toThrow(MISSING),
  );

  it("passes on the JSON reader's own message for text that is not JSON", () => {
    let readerMessage = '';
    try {
      JSON.parse('{"transactions": [],}');
    } catch (error) {
      readerMessage = (error as Error).message;
    }
    expect(() => parseDocument('{"transactions": [],}')).toThrow(readerMessage);
  });

  it.each([
    ['transactions alone', '{"transactions": []}', { version: 1, transactions: [], config: DEFAULT_CONFIG, importedHashes: [] }],
    ['a text version, null config, hashes not a list', '{"version": "2", "transactions": [], "config": null, "importedHashes": "h"}', { version: 1, transactions: [], config: DEFAULT_CONFIG, importedHashes: [] }],
    ['records and config of any shape kept as they are', '{"version": 3, "transactions": [{"montant": "12", "x": {}}], "config": 5, "importedHashes": [1]}', { version: 3, transactions: [{ montant: '12', x: {} }], config: 5, importedHashes: [1] }],
  ])('fills in what is missing: %s', (_, text, document) => {
    expect(parseDocument(text)).toEqual(document);
  });

  it.each([
    ['an array', (depth: number) => '['.repeat(depth) + ']'.repeat(depth)],
    ['an object', (depth: number) => '{"a":'.repeat(depth) + 'null' + '}'.repeat(depth)],
  ])('refuses %s nested deeper than 1000 levels', (_, nested) => {
    const text = (depth: number) => `{"transactions": [${nested(depth - 2)}]}`;
    expect(parseDocument(text(1000)).transactions).toHaveLength(1);
    expect(() => parseDocument(text(1001))).toThrow('Format JSON invalide : imbrication trop profonde.');
    expect(() => parseDocument(text(100_000))).toThrow('Format JSON invalide : imbrication trop profonde.');
  });

  it('counts brackets inside texts as text', () => {
    expect(parseDocument(`{"transactions": [], "x": "${'['.repeat(2000)}\\"${'{'.repeat(2000)}"}`).transactions).toEqual([]);
  });

  it('gives back what was written', () => {
    const document = {
      version: 1,
      transactions: [
        { date: '2024-03-05', cycle: '2024 mars', description: 'Loyer "mars"\n', montant: -42.5, panier: 'Besoin', sousCategorie: 'Logement', id: 'b' },
        { id: 'a', date: '', cycle: '', description: 'é', montant: 1e-7, panier: 'Revenus', sousCategorie: '', extra: [1, null] },
      ],
      config: { cibles: { Épargne: 40, Besoin: 60 }, theme: 'dark' },
      importedHashes: ['h2', 'h1'],
    };
    const restored = parseDocument(serializeDocument(document as never));
    expect(restored).toEqual(document);
    expect(Object.keys(restored.transactions[0]).at(-1)).toBe('id');
  });
});

it('names the backup after the local date', () => {
  expect(backupFileName(new Date(2025, 0, 9, 23, 59))).toBe('tallybook-2025-01-09.json');
});
