// The keys of a menu of `count` items, with `at` the item that has the focus (-1 for none).

/** The item a key moves the focus to, or null when the key is not a menu key. */
export function menuKeyTarget(key: string, at: number, count: number): number | null {
  if (count <= 0) return null;
  switch (key) {
    case 'ArrowDown':
      return at < 0 ? 0 : (at + 1) % count;
    case 'ArrowUp':
      return at <= 0 ? count - 1 : at - 1;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

export interface MenuKeyPress {
  key?: string;
  code?: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/**
 * Whether a key-down asks for the focused element's own menu: the Menu key, or Shift+F10. The
 * engine aims the context-menu event these keys make at a corner of the element, where something
 * else may catch it, so the element reads the key itself.
 */
export function opensContextMenu(e: MenuKeyPress): boolean {
  const key = e.key === undefined || e.key === '' || e.key === 'Unidentified' ? e.code : e.key;
  if (e.ctrlKey || e.altKey || e.metaKey) return false;
  if (key === 'ContextMenu') return true;
  return key === 'F10' && e.shiftKey;
}

/** The page point a context menu opens at. */
export interface MenuPoint {
  clientX: number;
  clientY: number;
}

/** Where a menu opened from the keyboard on `el` stands: as if the element's centre were right-clicked. */
export function menuPointOf(el: Element): MenuPoint {
  const r = el.getBoundingClientRect();
  return { clientX: Math.round(r.left + r.width / 2), clientY: Math.round(r.top + r.height / 2) };
}
