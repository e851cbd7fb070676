// Which key a key-down is, for the handlers that act on named keys. WebKitGTK reports some keys
// with `key` "Unidentified" (a real Shift+Tab arrives as the X key ISO_Left_Tab), so the key's
// position (`code`) names it when `key` does not.

/** The keys the views act on by name. */
export type NamedKey =
  | 'Tab'
  | 'Escape'
  | 'Enter'
  | 'ArrowUp'
  | 'ArrowDown'
  | 'ArrowLeft'
  | 'ArrowRight'
  | 'Home'
  | 'End'
  | 'PageUp'
  | 'PageDown'
  | ' ';

const NAMED = new Set<string>([
  'Tab',
  'Escape',
  'Enter',
  'ArrowUp',
  'ArrowDown',
  'ArrowLeft',
  'ArrowRight',
  'Home',
  'End',
  'PageUp',
  'PageDown',
  ' ',
]);

// Positions of those keys, as `code` gives them (the keypad's Enter counts as Enter).
const BY_CODE: Record<string, NamedKey> = {
  Tab: 'Tab',
  Escape: 'Escape',
  Enter: 'Enter',
  NumpadEnter: 'Enter',
  ArrowUp: 'ArrowUp',
  ArrowDown: 'ArrowDown',
  ArrowLeft: 'ArrowLeft',
  ArrowRight: 'ArrowRight',
  Home: 'Home',
  End: 'End',
  PageUp: 'PageUp',
  PageDown: 'PageDown',
  Space: ' ',
};

// Names some engines give instead of the standard ones.
const ALIASES: Record<string, NamedKey> = {
  Esc: 'Escape',
  Up: 'ArrowUp',
  Down: 'ArrowDown',
  Left: 'ArrowLeft',
  Right: 'ArrowRight',
  Spacebar: ' ',
  ISO_Left_Tab: 'Tab',
};

/**
 * The named key of a key-down, or null for any other key. A key the engine could not name
 * (`key` "Unidentified" or empty) is named by its position; a key it named otherwise keeps its
 * own name, so a layout that moves a key is followed.
 */
export function namedKey(e: { key?: string; code?: string }): NamedKey | null {
  const key = e.key ?? '';
  if (NAMED.has(key)) return key as NamedKey;
  if (key in ALIASES) return ALIASES[key];
  if (key === '' || key === 'Unidentified') return BY_CODE[e.code ?? ''] ?? null;
  return null;
}
