import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { LineCursor, LineFields, chooseDelimiter, splitCsvLine } from './csv';

describe('splitCsvLine', () => {
  it.each([
    ['a,b,c', ',', ['a', 'b', 'c']],
    ['', ',', ['']],
    ['a,', ',', ['a', '']],
    [' a , b ', ',', [' a ', ' b ']],
    ['a;b,c', ';', ['a', 'b,c']],
    ['"Café, Paris",-4.20', ',', ['Café, Paris', '-4.20']],
    ['"Le ""Zinc""",x', ',', ['Le "Zinc"', 'x']],
    ['ab"c,d"e,f', ',', ['abc,de', 'f']],
    ['a,"",b', ',', ['a', '', 'b']],
    ['x""y,z', ',', ['xy', 'z']],
    ['a,"open, to the end', ',', ['a', 'open, to the end']],
    ['"a"",b', ',', ['a",b']],
  ])('%j split on %j', (line, delimiter, fields) => {
    expect(splitCsvLine(line, delimiter)).toEqual(fields);
  });
});

function linesOf(text: string): string[] {
  const cursor = new LineCursor(text);
  const lines: string[] = [];
  while (cursor.advance()) lines.push(cursor.line());
  return lines;
}

describe('LineCursor', () => {
  it.each([
    ['\n \t\na\r\n\u00a0\u202f\r\nb\r\rc\n\ufeff\n', ['a', 'b\r\rc']],
    ['', []],
    ['a', ['a']],
    ['\u2028\n\u3000x\r', ['\u3000x\r']],
    ['a\r\r\nb', ['a\r', 'b']],
  ])('%j has the non-blank lines %j, the CR of CR LF left out', (text, lines) => {
    expect(linesOf(text)).toEqual(lines);
  });
});

describe('LineFields', () => {
  // Lines read in turn from one text, so that each line's own fields must
  // come out whatever the quotes and delimiters of the lines before and after.
  it('cuts every line of a text as splitCsvLine does', () => {
    fc.assert(
      fc.property(fc.array(fc.stringMatching(/^[a;,"\r ]{0,8}$/), { maxLength: 8 }), fc.constantFrom(',', ';'), (lines, delimiter) => {
        const text = lines.join('\n');
        const fields = new LineFields(text, delimiter);
        let start = 0;
        for (const line of lines) {
          fields.read(start, start + line.length);
          const cells = Array.from({ length: fields.count }, (_, i) => fields.cell(i));
          expect(cells).toEqual(splitCsvLine(line, delimiter));
          start += line.length + 1;
        }
      }),
      { numRuns: 500 },
    );
  });
});

describe('chooseDelimiter', () => {
  it.each([
    ['a;b;c', ';'],
    ['a;b,c', ','],
    ['a b c', ','],
    ['"a,b";c', ','],
  ])('%j gives %j', (header, delimiter) => {
    expect(chooseDelimiter(header)).toBe(delimiter);
  });
});
