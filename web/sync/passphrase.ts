import { uuidBytes } from './uuid';

/** PBKDF2-SHA256 rounds: the floor OWASP gives for it. */
export const PBKDF2_ITERATIONS = 600_000;

/** The AES-GCM key of a budget, and the check that tells a wrong passphrase from a damaged file. */
export interface SyncKey {
  key: CryptoKey;
  check: Uint8Array;
}

/**
 * Derives the budget's key from the passphrase. The budget id (random) is the
 * salt, so every device of a budget derives the same key; 48 bytes are drawn:
 * 32 for the key, which cannot be read back, and 16 for the check each file carries.
 */
export async function deriveKey(passphrase: string, budgetId: string): Promise<SyncKey> {
  const material = await crypto.subtle.importKey('raw', new TextEncoder().encode(passphrase), 'PBKDF2', false, ['deriveBits']);
  const salt = new Uint8Array([...new TextEncoder().encode('tallybook-sync:'), ...uuidBytes(budgetId)]);
  const bits = new Uint8Array(
    await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations: PBKDF2_ITERATIONS }, material, 384),
  );
  const key = await crypto.subtle.importKey('raw', bits.subarray(0, 32), 'AES-GCM', false, ['encrypt', 'decrypt']);
  const check = bits.slice(32);
  bits.fill(0);
  return { key, check };
}
