export type TabId = 'dashboard' | 'tendances' | 'saisie' | 'import' | 'historique' | 'reglages';

export interface Tab {
  id: TabId;
  label: string;
  icon: string;
}

export const TABS: readonly Tab[] = [
  { id: 'dashboard', label: 'Dashboard', icon: '◧' },
  { id: 'tendances', label: 'Tendances', icon: '↗' },
  { id: 'saisie', label: 'Saisie', icon: '＋' },
  { id: 'import', label: 'Import', icon: '↥' },
  { id: 'historique', label: 'Historique', icon: '≣' },
  { id: 'reglages', label: 'Réglages', icon: '⚙' },
];
