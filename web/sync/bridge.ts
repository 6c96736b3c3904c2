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

export function toBase64(bytes: Uint8Array): string {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

export function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
