import { describe, expect, it } from 'vitest';
import { decodeStatement, repairDoubleEncoding } from './encoding';

const bytes = (...parts: (string | number[])[]) =>
  new Uint8Array(parts.flatMap((part) => (typeof part === 'string' ? [...new TextEncoder().encode(part)] : part)));

describe('decodeStatement', () => {
  it.each([
    ['UTF-8', bytes('État;Café'), 'État;Café'],
    ['UTF-8 after its byte-order mark', bytes([0xef, 0xbb, 0xbf], 'État'), 'État'],
    ['Windows-1252 (not valid UTF-8)', bytes([0xc9], 'tat;', [0x80, 0x92, 0xe9]), 'État;€’é'],
    ['UTF-16 little-endian', new Uint8Array([0xff, 0xfe, 0xc9, 0, 0x74, 0]), 'Ét'],
    ['UTF-16 big-endian', new Uint8Array([0xfe, 0xff, 0, 0xc9, 0, 0x74]), 'Ét'],
    ['nothing', new Uint8Array(), ''],
  ])('reads %s', (_, input, text) => {
    expect(decodeStatement(input)).toBe(text);
  });
});

describe('repairDoubleEncoding', () => {
  it.each([
    ['Ã‰tat', 'État'],
    ['Date de dÃ©but', 'Date de début'],
    ['GebÃ¼hr,WÃ¤hrung', 'Gebühr,Währung'],
    ['État', 'État'],
    ['Ã', 'Ã'],
    ['Ã© and a real € ☃', 'Ã© and a real € ☃'],
    ['', ''],
  ])('%j reads as %j', (text, repaired) => {
    expect(repairDoubleEncoding(text)).toBe(repaired);
  });
});
