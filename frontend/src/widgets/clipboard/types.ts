import type { MenuPoint } from '../../rules/menuKeys';
import type { ClipItem } from '../../types';

/** The control that copied last: the row or "WSL" button, the OCR copy, "Win", "Imagem", or none. */
export type CopyControl = 'wsl' | 'ocr' | 'win' | 'image' | null;

export interface CopiedMark {
  id: string;
  control: CopyControl;
}

/** What the popover's parts ask of the widget. */
export interface ClipActions {
  copyText: (clipId: string, text: string, control: CopyControl) => void;
  copyImage: (clip: ClipItem) => void;
  recognise: (clip: ClipItem) => void;
  toggleOcr: (clipId: string) => void;
  capture: () => void;
  toggleEditor: (clip: ClipItem) => void;
  openEditor: (clip: ClipItem) => void;
  setEditorText: (text: string) => void;
  closeEditor: () => void;
  /** The clip's menu at a right-click's point, or beside its row from the keyboard. */
  openMenu: (clip: ClipItem, at: MenuPoint) => void;
  closeMenu: () => void;
  quickPaste: () => void;
  openLibrary: () => void;
}
