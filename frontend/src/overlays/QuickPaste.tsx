export interface QuickPasteProps {
  isOpen: boolean;
  onClose: () => void;
}

export function QuickPaste(_props: QuickPasteProps) {
  return null;
}
