// Group separators a French user types or pastes: space, no-break space, narrow no-break space.
const TYPED_AMOUNT = /^([+\-\u2212]?)(\d{1,3}(?:[ \u00a0\u202f]\d{3})+|\d+)(?:[.,](\d{1,2}))?$/;

/**
 * A typed amount as a number: "12,50", "12.50", "1 234,50", "12,5", "0,99",
 * with an optional sign. null for anything else, so a form can say why it
 * refuses instead of guessing.
 */
export function readAmountInput(text: string): number | null {
  const match = TYPED_AMOUNT.exec(text.trim());
  if (!match) return null;
  const [, sign, whole, fraction = ''] = match;
  const value = Number(`${whole.replace(/\D/g, '')}.${fraction || '0'}`);
  return sign === '' || sign === '+' ? value : -value;
}
