import { describe, expect, it } from 'vitest';
import { type KeyLike, matchesShortcut } from '../../src/rules/shortcuts';

type Mods = Partial<Pick<KeyLike, 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>> & { altGraph?: boolean };

function key(keyText: string, code: string, mods: Mods = {}): KeyLike {
  return {
    key: keyText,
    code,
    ctrlKey: !!mods.ctrlKey,
    altKey: !!mods.altKey,
    shiftKey: !!mods.shiftKey,
    metaKey: !!mods.metaKey,
    getModifierState: (k) => k === 'AltGraph' && !!mods.altGraph,
  };
}

const CTRL_ALT = { ctrlKey: true, altKey: true };

// [case, accelerator, event, matches]
const CASES: Array<[string, string | null | undefined, KeyLike, boolean]> = [
  ['exact Ctrl+Alt+V', 'Ctrl+Alt+V', key('v', 'KeyV', CTRL_ALT), true],
  ['lower case with blanks around the plus signs', 'ctrl + alt + v', key('v', 'KeyV', CTRL_ALT), true],
  [
    'Shift held as well is not the same accelerator',
    'Ctrl+Alt+V',
    key('V', 'KeyV', { ...CTRL_ALT, shiftKey: true }),
    false,
  ],
  ['Ctrl alone is not Ctrl+Alt', 'Ctrl+Alt+V', key('v', 'KeyV', { ctrlKey: true }), false],
  ['the command key held as well', 'Ctrl+Alt+V', key('v', 'KeyV', { ...CTRL_ALT, metaKey: true }), false],
  ['AltGraph stands for Ctrl+Alt', 'Ctrl+Alt+V', key('v', 'KeyV', { altGraph: true }), true],
  ['AltGraph does not stand for Alt alone', 'Alt+V', key('v', 'KeyV', { altGraph: true }), false],
  [
    'modifier synonyms',
    'Control+Option+Shift+Cmd+K',
    key('K', 'KeyK', { ...CTRL_ALT, shiftKey: true, metaKey: true }),
    true,
  ],
  ['Win and Meta name the command key', 'Win+Meta+E', key('e', 'KeyE', { metaKey: true }), true],
  ['modifiers only match nothing', 'Ctrl+Alt', key('Alt', 'AltLeft', CTRL_ALT), false],
  ['an empty accelerator matches nothing', '', key('a', 'KeyA'), false],
  ['a missing accelerator matches nothing', undefined, key('a', 'KeyA'), false],
  ['only plus signs match nothing', ' + + ', key('+', 'Equal'), false],
  ['"ESPAÇO" in any case is the space bar (by code)', 'Ctrl+Alt+espaço', key('Unidentified', 'Space', CTRL_ALT), true],
  ['"ESPACO" by the key text', 'Ctrl+ESPACO', key(' ', 'Unidentified', { ctrlKey: true }), true],
  ['Space', 'Ctrl+Alt+Space', key(' ', 'Space', CTRL_ALT), true],
  ['a letter by its code on another layout', 'Ctrl+Alt+Q', key('a', 'KeyQ', CTRL_ALT), true],
  ['a letter by its key text', 'Ctrl+Alt+Q', key('q', 'KeyA', CTRL_ALT), true],
  ['another letter', 'Ctrl+Alt+Q', key('w', 'KeyW', CTRL_ALT), false],
  ['a digit by its key text', 'Ctrl+Alt+1', key('1', 'Numpad1', CTRL_ALT), true],
  ['a digit by its code', 'Ctrl+Alt+1', key('!', 'Digit1', CTRL_ALT), true],
  ['another digit', 'Ctrl+Alt+1', key('2', 'Digit2', CTRL_ALT), false],
  ['a function key', 'F5', key('F5', 'F5'), true],
  ['a function key in lower case', 'ctrl+f5', key('F5', 'F5', { ctrlKey: true }), true],
  ['another function key', 'F5', key('F6', 'F6'), false],
  ['a named key', 'Ctrl+Enter', key('Enter', 'NumpadEnter', { ctrlKey: true }), true],
  ['the first non-modifier token is the key', 'Ctrl+A+B', key('a', 'KeyA', { ctrlKey: true }), true],
];

describe('matchesShortcut', () => {
  it.each(CASES)('%s', (_name, accelerator, event, expected) => {
    expect(matchesShortcut(event, accelerator)).toBe(expected);
  });

  it('reads a real key-down event with its AltGraph state', () => {
    const e = new KeyboardEvent('keydown', { key: 'v', code: 'KeyV', modifierAltGraph: true } as KeyboardEventInit);
    expect(matchesShortcut(e, 'Ctrl+Alt+V')).toBe(true);
  });
});
