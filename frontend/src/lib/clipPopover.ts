// Rules of the bar's clipboard popover that need no component: categories, search, the
// snippet-shortcut editor's text, the digit keys and where the popover and clip menu stand.
import type { ClipItem } from '../types';

export const CLIP_CATEGORIES = [
  { id: 'all', label: 'Todos' },
  { id: 'image', label: 'Imagens & OCR' },
  { id: 'shortcuts', label: ';Atalhos' },
  { id: 'pinned', label: 'Fixos' },
  { id: 'code', label: 'Código' },
  { id: 'link', label: 'Links' },
  { id: 'color', label: 'Cores' },
] as const;

export type ClipCategory = (typeof CLIP_CATEGORIES)[number]['id'];

function inCategory(clip: ClipItem, category: ClipCategory): boolean {
  switch (category) {
    case 'all':
      return true;
    case 'pinned':
      return clip.pinned === true;
    case 'shortcuts':
      return typeof clip.shortcut === 'string' && clip.shortcut !== '';
    default:
      return clip.clip_type === category;
  }
}

/**
 * The clips the popover lists, in the store's order: the search (trimmed, any case) looks in
 * the content, the recognised text and the shortcut, sensitive clips included.
 */
export function filterClips(clips: readonly ClipItem[], search: string, category: ClipCategory): ClipItem[] {
  const s = search.trim().toLowerCase();
  return clips.filter((clip) => {
    if (s && ![clip.content, clip.ocr_text, clip.shortcut].some((text) => text?.toLowerCase().includes(s))) {
      return false;
    }
    return inCategory(clip, category);
  });
}

/** The shortcut the editor saves for `text`, or undefined to remove the clip's shortcut. */
export function normalizeShortcut(text: string): string | undefined {
  const t = text.trim();
  if (t === '' || t === ';') return undefined;
  return t.startsWith(';') ? t : `;${t}`;
}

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
export function popoverPlacement(barPosition: string): { top?: number; bottom?: number; right: number } {
  return barPosition === 'top' ? { top: 80, right: 24 } : { bottom: 80, right: 24 };
}

/** Top-left corner of the clip menu for a right-click at (x, y), in window coordinates. */
export function clipMenuPosition(x: number, y: number, windowWidth: number): { left: number; top: number } {
  return { left: Math.min(x, windowWidth - 205), top: Math.max(12, y - 135) };
}
