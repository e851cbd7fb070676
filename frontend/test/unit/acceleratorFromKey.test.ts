import { describe, expect, it } from 'vitest';
import { acceleratorFromKey, type RecordedKey } from '../../src/rules/acceleratorFromKey';
import { wholeMinutes } from '../../src/rules/minutes';

const key = (k: string, code: string, mods: Partial<RecordedKey> = {}): RecordedKey => ({
  key: k,
  code,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  altGraph: false,
  ...mods,
});

describe('acceleratorFromKey', () => {
  it.each([
    // letters and digits by position, whatever the layout composes
    ['K alone', key('k', 'KeyK'), 'Ctrl+Alt+K'],
    ['Ctrl+Shift+A', key('A', 'KeyA', { ctrlKey: true, shiftKey: true }), 'Ctrl+Shift+A'],
    ['Command+Shift+P', key('P', 'KeyP', { metaKey: true, shiftKey: true }), 'Shift+Win+P'],
    ['Option with 2 composing ™', key('™', 'Digit2', { altKey: true }), 'Alt+2'],
    ['a digit alone', key('7', 'Digit7'), 'Ctrl+Alt+7'],
    [
      'all four modifiers',
      key('x', 'KeyX', { ctrlKey: true, altKey: true, shiftKey: true, metaKey: true }),
      'Ctrl+Alt+Shift+Win+X',
    ],
    ['AltGraph with V', key('v', 'KeyV', { altGraph: true }), 'Ctrl+Alt+V'],
    // F-keys stand alone; other named keys get Ctrl+Alt
    ['F5 alone', key('F5', 'F5'), 'F5'],
    ['F12 alone', key('F12', 'F12'), 'F12'],
    ['f3 in lower case', key('f3', 'F3'), 'F3'],
    ['F13 is not an F-key here', key('F13', 'F13'), 'Ctrl+Alt+F13'],
    ['Shift+F5 keeps Shift', key('F5', 'F5', { shiftKey: true }), 'Shift+F5'],
    ['Enter alone', key('Enter', 'Enter'), 'Ctrl+Alt+Enter'],
    ['Ctrl+ArrowUp', key('ArrowUp', 'ArrowUp', { ctrlKey: true }), 'Ctrl+ArrowUp'],
    ['Shift+ArrowUp keeps Shift (not printable)', key('ArrowUp', 'ArrowUp', { shiftKey: true }), 'Shift+ArrowUp'],
    // Space by code or by key text
    ['Ctrl+Alt+Space', key(' ', 'Space', { ctrlKey: true, altKey: true }), 'Ctrl+Alt+Space'],
    ['Space alone', key(' ', 'Space'), 'Ctrl+Alt+Space'],
    ['a space without its code', key(' ', ''), 'Ctrl+Alt+Space'],
    // Shift alone with a printable key would take every capital letter typed
    ['Shift+A', key('A', 'KeyA', { shiftKey: true }), 'Ctrl+Alt+A'],
    ['Shift+1 (types !)', key('!', 'Digit1', { shiftKey: true }), 'Ctrl+Alt+1'],
    ['Shift+Space', key(' ', 'Space', { shiftKey: true }), 'Ctrl+Alt+Space'],
    ['Shift+/ (types ?)', key('?', 'Slash', { shiftKey: true }), 'Ctrl+Alt+?'],
    ['a punctuation key alone', key('-', 'Minus'), 'Ctrl+Alt+-'],
  ])('%s → %s', (_label, event, expected) => {
    expect(acceleratorFromKey(event)).toEqual({ kind: 'accelerator', accelerator: expected });
  });

  it.each([
    ['Control alone', key('Control', 'ControlLeft', { ctrlKey: true })],
    ['Alt alone', key('Alt', 'AltLeft', { altKey: true })],
    ['Shift alone', key('Shift', 'ShiftLeft', { shiftKey: true })],
    ['Meta alone', key('Meta', 'MetaLeft', { metaKey: true })],
    ['AltGraph alone', key('AltGraph', 'AltRight', { altGraph: true })],
    // "+" separates the accelerator's tokens: "Ctrl+Alt++" could never match
    ['Ctrl+Alt with +', key('+', 'Equal', { ctrlKey: true, altKey: true, shiftKey: true })],
    ['the keypad +', key('+', 'NumpadAdd', { ctrlKey: true })],
    ['+ alone', key('+', 'NumpadAdd')],
  ])('%s keeps waiting', (_label, event) => {
    expect(acceleratorFromKey(event)).toEqual({ kind: 'wait' });
  });

  it.each([
    ['Escape', key('Escape', 'Escape')],
    ['Ctrl+Escape', key('Escape', 'Escape', { ctrlKey: true })],
  ])('%s cancels', (_label, event) => {
    expect(acceleratorFromKey(event)).toEqual({ kind: 'cancel' });
  });
});

describe('wholeMinutes', () => {
  it.each([
    [25, 25],
    [120, 120],
    [1, 1],
    [5.4, 5],
    [5.5, 6],
    [0.5, 1],
    [0.4, 25],
    [0, 25],
    [-10, 25],
    [Number.NaN, 25],
    [Number.POSITIVE_INFINITY, 25],
    [2 ** 32 - 1, 2 ** 32 - 1],
    [2 ** 32, 25],
    ['45', 45],
    ['', 25],
    ['  ', 25],
    ['dez', 25],
    [null, 25],
    [undefined, 25],
  ])('%s → %s', (given, expected) => {
    expect(wholeMinutes(given)).toBe(expected);
  });
});
