export interface SettingsPanelProps {
  isOpen: boolean;
  onClose: () => void;
  /** In the settings window the panel fills it; in the dock page it is an overlay. */
  isStandaloneWindow?: boolean;
}

export function SettingsPanel(_props: SettingsPanelProps) {
  return null;
}
