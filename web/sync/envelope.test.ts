import { beforeAll, describe, expect, it } from 'vitest';
import { ENVELOPE_VERSION, open, seal, UnreadableFile } from './envelope';
import { deriveKey, type SyncKey } from './passphrase';

const BUDGET = '11111111-2222-4333-8444-555555555555';
const OTHER = '99999999-2222-4333-8444-555555555555';
const update = new TextEncoder().encode('an update of some length, enough to damage');

let key: SyncKey;
let otherKey: SyncKey;
// Each key costs 600,000 PBKDF2 rounds, on purpose.
beforeAll(async () => {
  [key, otherKey] = await Promise.all([deriveKey('cheval correct', BUDGET), deriveKey('cheval incorrect', BUDGET)]);
}, 30_000);

async function reason(bytes: Uint8Array, withKey: SyncKey | null = null): Promise<string> {
  const error = await open(bytes, BUDGET, withKey).then(() => null, (e: unknown) => e);
  expect(error).toBeInstanceOf(UnreadableFile);
  return (error as UnreadableFile).message;
}

describe.each([
  ['plain', () => null],
  ['sealed', () => key],
])('%s files', (_kind, keyOf) => {
  it('round trip', async () => {
    expect(await open(await seal(update, BUDGET, keyOf()), BUDGET, keyOf())).toEqual(update);
  });

  it.each<[string, (b: Uint8Array) => Uint8Array, string]>([
    ['truncated', (b) => b.subarray(0, b.length - 5), 'fichier tronqué'],
    ['cut inside the header', (b) => b.subarray(0, 10), 'fichier tronqué'],
    ['a byte changed in the payload', (b) => b.map((x, i) => (i === b.length - 3 ? x ^ 1 : x)), 'contenu endommagé'],
    ['another format', (b) => new TextEncoder().encode(`PK${b.length}`), 'format inconnu'],
    ['a newer version', (b) => b.map((x, i) => (i === 4 ? ENVELOPE_VERSION + 1 : x)), 'écrit par une version plus récente de Tallybook'],
  ])('%s is refused', async (_name, damage, expected) => {
    expect(await reason(damage(await seal(update, BUDGET, keyOf())), keyOf())).toBe(expected);
  });

  it('another budget’s file is refused', async () => {
    const error = await open(await seal(update, OTHER, keyOf()), BUDGET, keyOf()).catch((e: Error) => e.message);
    expect(error).toBe('appartient à un autre budget');
  });
});

describe('passphrase', { timeout: 30_000 }, () => {
  it('sealed bytes reveal nothing of the update', async () => {
    const sealed = await seal(update, BUDGET, key);
    expect(new TextDecoder().decode(sealed)).not.toContain('update');
    // A fresh nonce each time: the same update never gives the same bytes.
    expect(await seal(update, BUDGET, key)).not.toEqual(sealed);
  });

  it('a wrong or missing passphrase is told apart from damage', async () => {
    const sealed = await seal(update, BUDGET, key);
    const wrong = await open(sealed, BUDGET, otherKey).catch((e: UnreadableFile) => e);
    const missing = await open(sealed, BUDGET, null).catch((e: UnreadableFile) => e);
    expect(wrong).toMatchObject({ wrongKey: true, message: 'chiffré avec une autre phrase secrète' });
    expect(missing).toMatchObject({ wrongKey: true });
  });

  it('with a key, a plain file is refused: anyone can make one', async () => {
    expect(await reason(await seal(update, BUDGET, null), key)).toBe('non chiffré, alors que ce budget a une phrase secrète');
  });

  it('the same passphrase gives the same key on every device of a budget, another budget another', async () => {
    const again = await deriveKey('cheval correct', BUDGET);
    expect(await open(await seal(update, BUDGET, key), BUDGET, again)).toEqual(update);
    expect((await deriveKey('cheval correct', OTHER)).check).not.toEqual(key.check);
  });
});
