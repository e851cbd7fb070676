// Key naming of the accelerator recorder: one key-down in, one decision out.
import { namedKey } from './keyIdentity';
import type { KeyLike } from './shortcuts';

/** What the recorder needs of a key-down: the matcher's fields, with AltGraph read once. */
export interface RecordedKey extends Omit<KeyLike, 'getModifierState'> {
  /** The modifier state "AltGraph" (getModifierState). */
  altGraph: boolean;
}

export type RecorderStep = { kind: 'cancel' } | { kind: 'wait' } | { kind: 'accelerator'; accelerator: string };

const MODIFIER_KEYS = new Set(['Control', 'Alt', 'Shift', 'Meta', 'AltGraph']);
const FUNCTION_KEY = /^F([1-9]|1[0-2])$/i;

/** The key's name in an accelerator: "Space", a letter or digit by position, F-keys, else the key text. */
export function keyName(key: string, code: string): string {
  if (code === 'Space' || key === ' ') return 'Space';
  if (key === 'Unidentified' || key === '') return namedKey({ key, code }) ?? code;
  if (code.length === 4 && code.startsWith('Key')) return code[3].toUpperCase();
  if (code.length === 6 && code.startsWith('Digit')) return code[5];
  if (FUNCTION_KEY.test(key) || [...key].length === 1) return key.toUpperCase();
  return key;
}

/**
 * Decides what a key-down means to an armed recorder: Escape cancels, a modifier alone or "+"
 * (the separator of the accelerator text, which could never be matched) keeps waiting, anything
 * else names an accelerator. A printable key with no modifier, or with Shift alone (which would
 * take every capital letter typed), gets Ctrl+Alt.
 */
export function acceleratorFromKey(e: RecordedKey): RecorderStep {
  if (namedKey(e) === 'Escape') return { kind: 'cancel' };
  if (MODIFIER_KEYS.has(e.key)) return { kind: 'wait' };

  const name = keyName(e.key, e.code);
  if (name === '+') return { kind: 'wait' };

  let modifiers: string[] = [];
  if (e.ctrlKey || e.altGraph) modifiers.push('Ctrl');
  if (e.altKey || e.altGraph) modifiers.push('Alt');
  if (e.shiftKey) modifiers.push('Shift');
  if (e.metaKey) modifiers.push('Win');

  const printable = name === 'Space' || [...name].length === 1;
  if (printable && modifiers.length === 1 && modifiers[0] === 'Shift') modifiers = [];
  if (modifiers.length === 0 && !FUNCTION_KEY.test(name)) modifiers = ['Ctrl', 'Alt'];

  return { kind: 'accelerator', accelerator: [...modifiers, name].join('+') };
}
