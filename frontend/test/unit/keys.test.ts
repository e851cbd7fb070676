import { describe, expect, it } from 'vitest';
import { aimsAt } from '../../src/rules/aim';
import { namedKey } from '../../src/rules/keyIdentity';

describe('namedKey', () => {
  it.each([
    // as the engines name them
    ['Tab', 'Tab', 'Tab'],
    ['Escape', 'Escape', 'Escape'],
    ['Enter', 'Enter', 'Enter'],
    ['Enter', 'NumpadEnter', 'Enter'],
    ['ArrowDown', 'ArrowDown', 'ArrowDown'],
    ['PageUp', 'PageUp', 'PageUp'],
    [' ', 'Space', ' '],
    // WebKitGTK's Shift+Tab (ISO_Left_Tab) and other keys it leaves unnamed: by position
    ['Unidentified', 'Tab', 'Tab'],
    ['Unidentified', 'Escape', 'Escape'],
    ['Unidentified', 'ArrowUp', 'ArrowUp'],
    ['', 'PageDown', 'PageDown'],
    // older names
    ['Esc', 'Escape', 'Escape'],
    ['Down', 'ArrowDown', 'ArrowDown'],
    ['ISO_Left_Tab', 'Tab', 'Tab'],
    // a named character at a named key's position is the character (a layout that moved it)
    ['q', 'Tab', null],
    ['a', 'KeyA', null],
    ['Unidentified', 'KeyA', null],
    ['Unidentified', '', null],
  ])('key %j at %j is %j', (key, code, expected) => {
    expect(namedKey({ key, code })).toBe(expected);
  });
});

describe('aimsAt', () => {
  // A popover 200 px wide whose top edge lies 20 px below where the pointer left the icon.
  const box = { left: 0, top: 120, right: 200, bottom: 220 };
  it.each([
    ['straight toward the popover', { x: 100, y: 110 }, true],
    ['diagonally toward its far corner', { x: 170, y: 118 }, true],
    ['inside it', { x: 190, y: 200 }, true],
    ['sideways, level with the leave point', { x: 140, y: 100 }, false],
    ['away from it', { x: 100, y: 90 }, false],
    ['past its side', { x: 230, y: 119 }, false],
  ])('%s', (_what, at, expected) => {
    expect(aimsAt({ x: 100, y: 100 }, at, box)).toBe(expected);
  });
  it('works the same toward a popover above', () => {
    const above = { left: 0, top: 0, right: 200, bottom: 80 };
    expect(aimsAt({ x: 100, y: 100 }, { x: 170, y: 82 }, above)).toBe(true);
    expect(aimsAt({ x: 100, y: 100 }, { x: 170, y: 110 }, above)).toBe(false);
  });
});
