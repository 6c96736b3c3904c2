/**
 * The host's sync bridge: requests by `op`, replies `{ ok: true, ... }` or
 * `{ ok: false, error, message }`. Script messages reach the host from the
 * page only, so the worker's control requests travel through it; a file's
 * contents do not (`file-route.ts`).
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

const UPDATE_NAME = /^([0-9]{1,15})\.update$/;

/** The largest sequence the layout's names hold (15 digits). */
export const MAX_SEQUENCE = 999_999_999_999_999;

/** `<sequence>.update`, zero-padded to 12 digits so names sort. */
export function updateName(sequence: number): string {
  return `${String(sequence).padStart(12, '0')}.update`;
}

export function sequenceOf(name: string): number | null {
  const match = UPDATE_NAME.exec(name);
  return match ? Number(match[1]) : null;
}
