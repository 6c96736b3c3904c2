/**
 * Each update file: a small header, then the Yjs update, plain or sealed with
 * AES-GCM. The header names the format, its version and the budget, so a
 * truncated, damaged, foreign or newer file is told apart and skipped.
 *
 *   "TBSY" | version u8 | kind u8 | budget id 16 B | payload length u32
 *   plain:  SHA-256 of the payload, first 16 B | payload
 *   sealed: key check 16 B | nonce 12 B | ciphertext with its tag (the header is its associated data)
 */
import type { SyncKey } from './passphrase';
import { uuidBytes } from './uuid';

export const ENVELOPE_VERSION = 1;
const MAGIC = [0x54, 0x42, 0x53, 0x59];
const FIXED = 26;
const PLAIN = 0;
const SEALED = 1;
const CHECK_BYTES = 16;
const NONCE_BYTES = 12;

/** Why a file is skipped, in the words the panel shows after "Fichier ignoré : …". */
export class UnreadableFile extends Error {
  /** The passphrase differs from the one the file was sealed with. */
  readonly wrongKey: boolean;
  constructor(reason: string, wrongKey = false) {
    super(reason);
    this.wrongKey = wrongKey;
  }
}

export async function seal(update: Uint8Array, budgetId: string, key: SyncKey | null): Promise<Uint8Array> {
  const head = header(key ? SEALED : PLAIN, budgetId, update.length);
  if (!key) return concat(head, (await sha256(update)).subarray(0, 16), update);
  const nonce = crypto.getRandomValues(new Uint8Array(NONCE_BYTES));
  const sealedHead = concat(head, key.check, nonce);
  const cipher = await crypto.subtle.encrypt({ name: 'AES-GCM', iv: nonce, additionalData: buffer(sealedHead) }, key.key, buffer(update));
  return concat(sealedHead, new Uint8Array(cipher));
}

/** The update inside a file; throws `UnreadableFile` with the reason it cannot be used. */
export async function open(bytes: Uint8Array, budgetId: string, key: SyncKey | null): Promise<Uint8Array> {
  if (bytes.length < MAGIC.length || MAGIC.some((byte, i) => bytes[i] !== byte)) throw new UnreadableFile('format inconnu');
  if (bytes.length < FIXED) throw new UnreadableFile('fichier tronqué');
  if (bytes[4] > ENVELOPE_VERSION) throw new UnreadableFile('écrit par une version plus récente de Tallybook');
  if (bytes[4] !== ENVELOPE_VERSION || (bytes[5] !== PLAIN && bytes[5] !== SEALED)) throw new UnreadableFile('format inconnu');
  if (!sameBytes(bytes.subarray(6, 22), uuidBytes(budgetId))) throw new UnreadableFile('appartient à un autre budget');
  const length = new DataView(bytes.buffer, bytes.byteOffset).getUint32(22);
  if (bytes[5] === SEALED) return openSealed(bytes, length, key);
  // The budget id is in clear, so anyone who can write to the folder can forge a plain file.
  if (key) throw new UnreadableFile('non chiffré, alors que ce budget a une phrase secrète');
  return openPlain(bytes, length);
}

async function openPlain(bytes: Uint8Array, length: number): Promise<Uint8Array> {
  const payload = bytes.subarray(FIXED + 16);
  if (payload.length < length) throw new UnreadableFile('fichier tronqué');
  if (payload.length > length) throw new UnreadableFile('contenu endommagé');
  const digest = (await sha256(payload)).subarray(0, 16);
  if (!sameBytes(digest, bytes.subarray(FIXED, FIXED + 16))) throw new UnreadableFile('contenu endommagé');
  return payload;
}

async function openSealed(bytes: Uint8Array, length: number, key: SyncKey | null): Promise<Uint8Array> {
  const start = FIXED + CHECK_BYTES + NONCE_BYTES;
  // AES-GCM adds a 16-byte tag to the payload.
  if (bytes.length < start + length + 16) throw new UnreadableFile('fichier tronqué');
  if (!key) throw new UnreadableFile('chiffré : phrase secrète requise', true);
  if (!sameBytes(bytes.subarray(FIXED, FIXED + CHECK_BYTES), key.check)) throw new UnreadableFile('chiffré avec une autre phrase secrète', true);
  const nonce = bytes.subarray(FIXED + CHECK_BYTES, start);
  try {
    const plain = await crypto.subtle.decrypt(
      { name: 'AES-GCM', iv: buffer(nonce), additionalData: buffer(bytes.subarray(0, start)) },
      key.key,
      buffer(bytes.subarray(start)),
    );
    return new Uint8Array(plain);
  } catch {
    throw new UnreadableFile('contenu endommagé');
  }
}

function header(kind: number, budgetId: string, length: number): Uint8Array {
  const head = new Uint8Array(FIXED);
  head.set(MAGIC, 0);
  head[4] = ENVELOPE_VERSION;
  head[5] = kind;
  head.set(uuidBytes(budgetId), 6);
  new DataView(head.buffer).setUint32(22, length);
  return head;
}

async function sha256(bytes: Uint8Array): Promise<Uint8Array> {
  return new Uint8Array(await crypto.subtle.digest('SHA-256', buffer(bytes)));
}

function concat(...parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

// Bytes read from files and messages are never shared memory.
function buffer(bytes: Uint8Array): Uint8Array<ArrayBuffer> {
  return bytes as Uint8Array<ArrayBuffer>;
}
