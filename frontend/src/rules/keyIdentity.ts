// Which key a key-down is, for the handlers that act on named keys. WebKitGTK reports some keys
// with `key` "Unidentified" (a real Shift+Tab arrives as the X key ISO_Left_Tab), so the key's
// position (`code`) names it when `key` does not.

const NAMES = [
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
] as const;

/** The keys the views act on by name. */
export type NamedKey = (typeof NAMES)[number];

const NAMED: ReadonlySet<string> = new Set(NAMES);

// Positions of those keys, as `code` gives them: each key's own name but Space (the keypad's
// Enter counts as Enter).
const BY_CODE: Record<string, NamedKey> = {
  ...Object.fromEntries(NAMES.filter((name) => name !== ' ').map((name) => [name, name])),
  NumpadEnter: 'Enter',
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
