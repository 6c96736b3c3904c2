import { platform } from '../platform';
import { LocalDatabase } from './database';
import { RestorePointArchive } from './restore-points';
import { BudgetStore } from './store.svelte';
import { WorkerDatabase, WorkerRestorePointArchive } from './worker-database';

export {
  BudgetStore,
  UNDO_STEPS,
  type Change,
  type CommitRow,
  type DateRange,
  type DocumentState,
  type StoreObserver,
  type RestoreReport,
} from './store.svelte';
export { LocalDatabase } from './database';
export { RestorePointArchive, UNREADABLE_RESTORE_POINT, type RestorePoint } from './restore-points';
export { readLegacyStorage } from './legacy';
export {
  DOCUMENT_VERSION,
  SEED_TRANSACTIONS,
  deepCopy,
  type BudgetDocument,
} from './document';
export { newId } from './ids';
export { serializeDocument, parseDocument, backupFileName, BACKUP_MEDIA_TYPE } from './backup';
export { transactionsToCsv, csvFileName, CSV_MEDIA_TYPE } from './csv-export';
export { downloadFile } from './download';

const worker = typeof Worker === 'function' ? new WorkerDatabase() : undefined;

/** The page's one store; it saves, and keeps restore points, through a worker where the page can start one. */
export const store = new BudgetStore(
  worker ?? new LocalDatabase(),
  worker ? new WorkerRestorePointArchive(worker) : new RestorePointArchive(),
);

// A change made just before the window closes must still reach the database.
platform.onPageHide(() => void store.flush());

// The host awaits this before it lets a window close or the app quit, since a
// save started as the page goes away races the end of the process.
(globalThis as { tallybookFlush?: () => Promise<void> }).tallybookFlush = () => store.flush();
