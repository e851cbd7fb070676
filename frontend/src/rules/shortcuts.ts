// Accelerator texts ("Ctrl+Alt+V") against key-down events.

/** What `matchesShortcut` reads of a key-down event. */
export interface KeyLike {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
  getModifierState?: (key: string) => boolean;
}

const CTRL = ['CTRL', 'CONTROL'];
const ALT = ['ALT', 'OPTION'];
const SHIFT = ['SHIFT'];
const COMMAND = ['WIN', 'META', 'CMD'];
const MODIFIERS = new Set([...CTRL, ...ALT, ...SHIFT, ...COMMAND]);
const SPACE = new Set(['SPACE', 'ESPAÇO', 'ESPACO']);

/** True when the key-down `event` is exactly the accelerator `accelerator`. */
export function matchesShortcut(event: KeyLike, accelerator: string | null | undefined): boolean {
  if (!accelerator) return false;
  const tokens = accelerator
    .split('+')
    .map((t) => t.trim().toUpperCase())
    .filter((t) => t !== '');
  if (tokens.length === 0) return false;

  const wants = (names: string[]) => tokens.some((t) => names.includes(t));
  const wantCtrl = wants(CTRL);
  const wantAlt = wants(ALT);
  // AltGraph is how some layouts report Ctrl+Alt held together.
  const altGraph = wantCtrl && wantAlt && (event.getModifierState?.('AltGraph') ?? false);
  if ((event.ctrlKey || altGraph) !== wantCtrl) return false;
  if ((event.altKey || altGraph) !== wantAlt) return false;
  if (event.shiftKey !== wants(SHIFT)) return false;
  if (event.metaKey !== wants(COMMAND)) return false;

  const keyToken = tokens.find((t) => !MODIFIERS.has(t));
  if (keyToken === undefined) return false;

  const key = event.key ?? '';
  const code = event.code ?? '';
  if (SPACE.has(keyToken)) return code === 'Space' || key === ' ';
  if (/^[A-Z]$/.test(keyToken)) return key.toUpperCase() === keyToken || code === `Key${keyToken}`;
  if (/^[0-9]$/.test(keyToken)) return key === keyToken || code === `Digit${keyToken}`;
  return key.toUpperCase() === keyToken || code.toUpperCase() === keyToken;
}
