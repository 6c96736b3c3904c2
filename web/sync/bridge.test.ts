import { expect, it } from 'vitest';
import { BridgeError, failureText, MAX_SEQUENCE, sequenceOf, updateName } from './bridge';

it.each([
  [7, '000000000007.update'],
  [123_456_789_012_345, '123456789012345.update'],
  [MAX_SEQUENCE, '999999999999999.update'],
])('update %i is named %s and read back', (sequence, name) => {
  expect(updateName(sequence)).toBe(name);
  expect(sequenceOf(name)).toBe(sequence);
});

it.each(['7.updat', updateName(MAX_SEQUENCE + 1), '.000000000007.update.tmp-x', '1234567890123456.update', '-1.update', '../1.update'])(
  '%s is no update name',
  (name) => expect(sequenceOf(name)).toBeNull(),
);

it.each([
  [new BridgeError('read-only', 'write .x.tmp: Read-only file system'), 'Le dossier de synchronisation est en lecture seule : les modifications restent sur cet appareil.'],
  [new BridgeError('no-space', 'write: No space left on device'), 'Le disque est plein : les modifications restent sur cet appareil.'],
  [new BridgeError('io', 'rename: Input/output error'), 'Erreur du dossier de synchronisation (rename: Input/output error).'],
  [new Error('Phrase secrète incorrecte.'), 'Phrase secrète incorrecte.'],
])('says a failure of the folder in French: %s', (error, text) => {
  expect(failureText(error)).toBe(text);
});
