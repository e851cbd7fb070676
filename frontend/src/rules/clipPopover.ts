// Rules of the bar's clipboard popover that need no component: the categories' labels, the
// digit keys and where the popover and clip menu stand.
import type { BarPosition, Unrecognised } from '../types';
import { CLIP_CATEGORY_IDS, type ClipCategory } from './clipViews';

const CATEGORY_LABELS: Record<ClipCategory, string> = {
  all: 'Todos',
  image: 'Imagens & OCR',
  shortcuts: ';Atalhos',
  pinned: 'Fixos',
  code: 'Código',
  link: 'Links',
  color: 'Cores',
};

export const CLIP_CATEGORIES: ReadonlyArray<{ id: ClipCategory; label: string }> = CLIP_CATEGORY_IDS.map((id) => ({
  id,
  label: CATEGORY_LABELS[id],
}));

export interface DigitKey {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/**
 * The list position (0-based) a digit key copies, or null. Ctrl, Alt or the command key with a
 * digit belong to the dock's accelerators (Ctrl+Alt+digit picks a workspace), never to a copy.
 */
export function digitKeyIndex(e: DigitKey): number | null {
  if (e.ctrlKey || e.altKey || e.metaKey) return null;
  return /^[1-9]$/.test(e.key) ? Number(e.key) - 1 : null;
}

/** The popover's fixed place in the dock window: from the bar's edge towards the inside. */
export function popoverPlacement(barPosition: BarPosition | Unrecognised): {
  top?: number;
  bottom?: number;
  right: number;
} {
  return barPosition === 'top' ? { top: 80, right: 24 } : { bottom: 80, right: 24 };
}

/** Top-left corner of the clip menu for a right-click at (x, y), in window coordinates. */
export function clipMenuPosition(x: number, y: number, windowWidth: number): { left: number; top: number } {
  return { left: Math.min(x, windowWidth - 205), top: Math.max(12, y - 135) };
}
