import { describe, expect, it } from 'vitest';
import { chooseDelimiter, nonBlankLines, splitCsvLine } from './csv';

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

describe('nonBlankLines', () => {
  it('drops blank lines anywhere and the CR of CR LF only', () => {
    expect(nonBlankLines('\n \t\na\r\n\u00a0\u202f\r\nb\r\rc\n\ufeff\n')).toEqual(['a', 'b\r\rc']);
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
