/**
 * The host's sync bridge: requests by `op`, replies `{ ok: true, ... }` or
 * `{ ok: false, error, message }`. Only the page reaches the host; the worker's
 * requests travel through it.
 */
export type BridgeRequest = { op: string } & Record<string, unknown>;
export type BridgeReply = { ok: true } & Record<string, unknown>;
export type Bridge = (request: BridgeRequest) => Promise<BridgeReply | { ok: false; error: string; message: string }>;

export class BridgeError extends Error {
  readonly code: string;
  constructor(code: string, message: string) {
    super(message);
    this.code = code;
  }
}

// What the user reads for each failure of the folder; the host's own text is technical and in English.
const FOLDER_FAILURES: Record<string, string> = {
  'read-only': 'Le dossier de synchronisation est en lecture seule : les modifications restent sur cet appareil.',
  'no-space': 'Le disque est plein : les modifications restent sur cet appareil.',
  missing: 'Le dossier de synchronisation est introuvable.',
  'too-large': 'Un fichier de synchronisation dépasse 128 Mio.',
  'not-open': 'Le dossier de synchronisation n’est plus ouvert.',
};

/** The French text shown for a failed request. */
export function failureText(error: unknown): string {
  if (error instanceof BridgeError) {
    return FOLDER_FAILURES[error.code] ?? `Erreur du dossier de synchronisation (${error.message}).`;
  }
  return error instanceof Error ? error.message : String(error);
}

/** The reply's fields, or a `BridgeError` with the host's code and text. */
export async function call<T>(bridge: Bridge, request: BridgeRequest): Promise<T> {
  const reply = await bridge(request);
  if (!reply || typeof reply !== 'object') throw new BridgeError('io', 'Réponse illisible du programme hôte.');
  if (!reply.ok) throw new BridgeError(String(reply.error), String(reply.message));
  return reply as unknown as T;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const UPDATE_NAME = /^([0-9]{1,15})\.update$/;

export function isUuid(text: unknown): text is string {
  return typeof text === 'string' && UUID.test(text);
}

/** `<sequence>.update`, zero-padded to 12 digits so names sort. */
export function updateName(sequence: number): string {
  return `${String(sequence).padStart(12, '0')}.update`;
}

export function sequenceOf(name: string): number | null {
  const match = UPDATE_NAME.exec(name);
  return match ? Number(match[1]) : null;
}

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

// The web view's own encoder where it has one (WebKit does); a table otherwise.
type Base64Bytes = Uint8Array & { toBase64?(): string };
type Base64Class = typeof Uint8Array & { fromBase64?(text: string): Uint8Array };

export function toBase64(bytes: Uint8Array): string {
  if ((bytes as Base64Bytes).toBase64) return (bytes as Base64Bytes).toBase64!();
  const out: string[] = [];
  for (let start = 0; start < bytes.length; start += 0x3000) {
    const end = Math.min(start + 0x3000, bytes.length);
    let chunk = '';
    for (let i = start; i < end; i += 3) {
      const n = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8) | (bytes[i + 2] ?? 0);
      chunk += ALPHABET[n >> 18] + ALPHABET[(n >> 12) & 63];
      chunk += i + 1 < end ? ALPHABET[(n >> 6) & 63] : '=';
      chunk += i + 2 < end ? ALPHABET[n & 63] : '=';
    }
    out.push(chunk);
  }
  return out.join('');
}

export function fromBase64(text: string): Uint8Array {
  if ((Uint8Array as Base64Class).fromBase64) return (Uint8Array as Base64Class).fromBase64!(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
