export interface CommandPaletteProps {
  isOpen: boolean;
  onClose: () => void;
  onOpenSettings: () => void;
}

export function CommandPalette(_props: CommandPaletteProps) {
  return null;
}
