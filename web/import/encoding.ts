// Files come from banks and spreadsheets: UTF-8 mostly, Windows-1252 often,
// UTF-16 from "Unicode text" exports, and headers saved twice over.

const utf8 = new TextDecoder('utf-8', { fatal: true });
const windows1252 = new TextDecoder('windows-1252');

// Bytes 0x80 to 0x9F in Windows-1252. Written out: some decoders (Node's
// without full ICU) read these bytes as Latin-1 controls.
const HIGH_1252 =
  '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
  '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178';
const C1 = /[\u0080-\u009f]/g;

function decode1252(bytes: Uint8Array): string {
  return windows1252.decode(bytes).replace(C1, (char) => HIGH_1252[char.charCodeAt(0) - 0x80]);
}

/** The file's text: its byte-order mark honoured and dropped, UTF-8 when valid, else Windows-1252. */
export function decodeStatement(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  const body = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? bytes.subarray(3) : bytes;
  try {
    return utf8.decode(body);
  } catch {
    return decode1252(body);
  }
}

const BYTE_OF_1252 = new Map([...HIGH_1252].map((char, i) => [char, 0x80 + i]));
const DOUBLE_ENCODED = /[\u00c2-\u00f4][\u0080-\u00bf\u0152\u0153\u0160\u0161\u0178\u017d\u017e\u0192\u02c6\u02dc\u2013-\u2122]/;

/**
 * "Ã‰tat" back to "État": UTF-8 bytes once read as Windows-1252 or Latin-1.
 * A text that is not such a reading is returned as it is.
 */
export function repairDoubleEncoding(text: string): string {
  if (!DOUBLE_ENCODED.test(text)) return text;
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const byte = code <= 0xff ? code : BYTE_OF_1252.get(text[i]);
    if (byte === undefined) return text;
    bytes[i] = byte;
  }
  try {
    return utf8.decode(bytes);
  } catch {
    return text;
  }
}
