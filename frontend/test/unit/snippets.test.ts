import { describe, expect, it } from 'vitest';
import { expandShortcut, normalizeShortcut } from '../../src/rules/snippets';
import type { ClipItem } from '../../src/types';

describe('normalizeShortcut', () => {
  it.each<[string, string | undefined]>([
    ['build', ';build'],
    ['  build  ', ';build'],
    [';build', ';build'],
    ['  ;wsl ', ';wsl'],
    [' ;x ', ';x'],
    ['  x\t', ';x'],
    [';', undefined], // a lone ";" is no shortcut
    ['  ;  ', undefined],
    ['', undefined],
    ['   ', undefined],
    [';;x', ';;x'],
    ['a b', ';a b'],
  ])('%j is stored as %j', (raw, stored) => {
    expect(normalizeShortcut(raw)).toBe(stored);
  });
});

describe('expandShortcut', () => {
  const clips = [
    { id: 'a', content: 'Olá, bem-vindo', clip_type: 'text', pinned: true, timestamp: 'Fixo', shortcut: ';welcome' },
    { id: 'b', content: 'primeiro', clip_type: 'text', pinned: false, timestamp: 'x', shortcut: ';dup' },
    { id: 'c', content: 'segundo', clip_type: 'text', pinned: false, timestamp: 'x', shortcut: ';dup' },
    { id: 'd', content: 'sem ponto e vírgula', clip_type: 'text', pinned: false, timestamp: 'x', shortcut: 'raw' },
    { id: 'e', content: 'nada', clip_type: 'text', pinned: false, timestamp: 'x' },
  ] as ClipItem[];

  it.each([
    [';welcome ', 'Olá, bem-vindo ', ';welcome'],
    ['Oi ;welcome ', 'Oi Olá, bem-vindo ', ';welcome'],
    [';Welcome ', null, null], // case matters
    [';welcome', null, null], // no blank yet
    [';welcome  ', null, null], // the blank must end the text
    [';welcome\n', null, null],
    ['x;welcome ', 'xOlá, bem-vindo ', ';welcome'],
    [';dup ', 'primeiro ', ';dup'], // the first clip in library order wins
    ['raw ', null, null], // a shortcut without ";" never expands
    ['', null, null],
  ])('%j gives %j', (text, expected, shortcut) => {
    const result = expandShortcut(text, clips);
    expect(result?.text ?? null).toBe(expected);
    expect(result?.shortcut ?? null).toBe(shortcut);
  });
});
