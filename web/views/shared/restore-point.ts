import { platform } from '../../platform';
import { store } from '../../store';

/**
 * Keeps a restore point before a destructive change. When none could be
 * written (quota), says so and asks whether to go on without one; true to
 * go on. The document is untouched either way.
 */
export async function keepRestorePointOrAsk(cause: string): Promise<boolean> {
  try {
    await store.keepRestorePoint(cause);
    return true;
  } catch (error) {
    console.error('Point de restauration non enregistré', error);
    // A DOMException (quota) is no Error in every engine: its message is read alike.
    const message = (error as { message?: unknown } | null)?.message;
    const reason = typeof message === 'string' ? message : String(error);
    return platform.confirm(`Aucun point de restauration n’a pu être enregistré (${reason}). Continuer quand même ?`);
  }
}
