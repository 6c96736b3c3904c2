import { ARROW_FROM_BAR, FOUR_LINES, GEAR, PLUS, RISING_ARROW, SQUARE_HALF } from '../shared/icons';

export type TabId = 'dashboard' | 'tendances' | 'saisie' | 'import' | 'historique' | 'reglages';

export interface Tab {
  id: TabId;
  label: string;
  /** SVG path data, from icons.ts. */
  icon: string;
}

export const TABS: readonly Tab[] = [
  { id: 'dashboard', label: 'Dashboard', icon: SQUARE_HALF },
  { id: 'tendances', label: 'Tendances', icon: RISING_ARROW },
  { id: 'saisie', label: 'Saisie', icon: PLUS },
  { id: 'import', label: 'Import', icon: ARROW_FROM_BAR },
  { id: 'historique', label: 'Historique', icon: FOUR_LINES },
  { id: 'reglages', label: 'Réglages', icon: GEAR },
];
