import { serve, type Port } from './service';
import { IndexedStates } from './states';

serve(globalThis as unknown as Port, new IndexedStates(indexedDB), (url, init) => fetch(url, init));
