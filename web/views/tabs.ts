import { ARROW_FROM_BAR, FOUR_LINES, PLUS, SQUARE_HALF } from './icons';

export type TabId = 'dashboard' | 'saisie' | 'import' | 'historique';

export interface Tab {
  id: TabId;
  label: string;
  /** SVG path data, from icons.ts. */
  icon: string;
}

export const TABS: readonly Tab[] = [
  { id: 'dashboard', label: 'Dashboard', icon: SQUARE_HALF },
  { id: 'saisie', label: 'Saisie', icon: PLUS },
  { id: 'import', label: 'Import', icon: ARROW_FROM_BAR },
  { id: 'historique', label: 'Historique', icon: FOUR_LINES },
];
