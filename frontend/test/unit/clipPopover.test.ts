import { describe, expect, it } from 'vitest';
import { CLIP_CATEGORIES, clipMenuPosition, digitKeyIndex, popoverPlacement } from '../../src/rules/clipPopover';
import { type ClipCategory, visibleClips } from '../../src/rules/clipViews';
import { barPositionOf } from '../../src/rules/names';
import type { ClipItem } from '../../src/types';

const clip = (id: string, extra: Partial<ClipItem> = {}): ClipItem => ({
  id,
  content: `text ${id}`,
  clip_type: 'text',
  pinned: false,
  timestamp: '09:00',
  ...extra,
});

const CLIPS: ClipItem[] = [
  clip('snip', { content: 'Bem-vindo!', shortcut: ';welcome', pinned: true }),
  clip('pin', { content: 'fixado', pinned: true }),
  clip('code', { content: 'git status', clip_type: 'code' }),
  clip('link', { content: 'https://exemplo.com.br', clip_type: 'link' }),
  clip('color', { content: '#06B6D4', clip_type: 'color' }),
  clip('img', { content: '/tmp/clip-1.png', clip_type: 'image', ocr_text: 'Total: ABC 42' }),
  clip('secret', { content: 'ghp_abcdefghijklmnopqrstuvwxyzABC', is_sensitive: true }),
  clip('blank-shortcut', { content: 'nada', shortcut: '' }),
  clip('plain', { content: 'Uma frase qualquer' }),
];

const ids = (list: ClipItem[]) => list.map((c) => c.id);

describe('visibleClips in the popover', () => {
  it.each<[string, string, ClipCategory, string[]]>([
    ['every clip, in the given order', '', 'all', ids(CLIPS)],
    ['blanks alone search nothing', '   ', 'all', ids(CLIPS)],
    ['search with blanks around and in capitals finds the content', '  GIT  ', 'all', ['code']],
    ['search finds recognised text in any case', ' TOTAL: abc ', 'all', ['img']],
    ['search finds the shortcut', ';WEL', 'all', ['snip']],
    ['search finds a sensitive clip like any other', 'ghp_abc', 'all', ['secret']],
    ['search inside a category', 'O', 'pinned', ['snip', 'pin']],
    ['no match', 'zzz', 'all', []],
    ['images', '', 'image', ['img']],
    ['shortcuts: only a non-empty shortcut', '', 'shortcuts', ['snip']],
    ['pinned', '', 'pinned', ['snip', 'pin']],
    ['code', '', 'code', ['code']],
    ['links', '', 'link', ['link']],
    ['colours', '', 'color', ['color']],
    ['a search that matches outside the category', 'git', 'link', []],
  ])('%s', (_name, search, category, expected) => {
    expect(ids(visibleClips(CLIPS, category, search))).toEqual(expected);
  });

  it('the categories stand in the popover order with their labels', () => {
    expect(CLIP_CATEGORIES.map((c) => [c.id, c.label])).toEqual([
      ['all', 'Todos'],
      ['image', 'Imagens & OCR'],
      ['shortcuts', ';Atalhos'],
      ['pinned', 'Fixos'],
      ['code', 'Código'],
      ['link', 'Links'],
      ['color', 'Cores'],
    ]);
  });
});

describe('digitKeyIndex', () => {
  const key = (k: string, mods: Partial<{ ctrlKey: boolean; altKey: boolean; metaKey: boolean }> = {}) => ({
    key: k,
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    ...mods,
  });
  it.each<[string, ReturnType<typeof key>, number | null]>([
    ['1 is the first row', key('1'), 0],
    ['3 is the third row', key('3'), 2],
    ['9 is the ninth row', key('9'), 8],
    ['0 copies nothing', key('0'), null],
    ['a letter copies nothing', key('a'), null],
    ['a digit name longer than one key copies nothing', key('12'), null],
    ['Ctrl+Alt+2 belongs to the workspaces', key('2', { ctrlKey: true, altKey: true }), null],
    ['Ctrl+2', key('2', { ctrlKey: true }), null],
    ['Alt+2', key('2', { altKey: true }), null],
    ['command+2', key('2', { metaKey: true }), null],
  ])('%s', (_name, event, expected) => {
    expect(digitKeyIndex(event)).toBe(expected);
  });
});

describe('placement', () => {
  it.each([
    ['top', { top: 80, right: 24 }],
    ['bottom', { bottom: 80, right: 24 }],
    ['anything else reads as bottom', { bottom: 80, right: 24 }],
  ])('the popover with the bar at %s', (position, expected) => {
    expect(popoverPlacement(barPositionOf(position))).toEqual(expected);
  });

  it.each([
    ['in the open', 300, 400, 1000, { left: 300, top: 265 }],
    ['near the right edge', 950, 400, 1000, { left: 795, top: 265 }],
    ['near the top', 300, 100, 1000, { left: 300, top: 12 }],
    ['at the very corner', 1000, 0, 1000, { left: 795, top: 12 }],
  ])('the clip menu %s', (_name, x, y, width, expected) => {
    expect(clipMenuPosition(x, y, width)).toEqual(expected);
  });
});
