import { describe, expect, it } from 'vitest';
import {
  type ClipView,
  categoryCounts,
  clipMatchesSearch,
  countInView,
  searchClips,
  visibleClips,
} from '../../src/rules/clipViews';
import { BUILT_IN_VIEWS, selectedClip } from '../../src/rules/libraryViews';
import type { ClipItem } from '../../src/types';

const clip = (id: string, extra: Partial<ClipItem> = {}): ClipItem => ({
  id,
  content: id,
  clip_type: 'text',
  pinned: false,
  timestamp: '10:00',
  ...extra,
});

const LIBRARY: ClipItem[] = [
  clip('welcome', { content: 'Olá! Seja bem-vindo', pinned: true, shortcut: ';welcome', collection_id: 'templates' }),
  clip('build', { content: 'npm run build', clip_type: 'code', shortcut: ';build', collection_id: 'wsl' }),
  clip('cyan', { content: '#06B6D4', clip_type: 'color', shortcut: ';cyan' }),
  clip('shot', { content: '/tmp/a.png', clip_type: 'image', ocr_text: 'Erro EACCES' }),
  clip('site', { content: 'https://example.com', clip_type: 'link', shortcut: '' }),
  clip('token', { content: 'ghp_secret', is_sensitive: true, pinned: true }),
];

describe('countInView', () => {
  it.each<[ClipView, number]>([
    ['all', 6],
    ['image', 1],
    ['shortcuts', 3], // an empty shortcut is none
    ['pinned', 2],
    ['code', 1],
    ['link', 1],
    ['color', 1],
    [{ collection: 'templates' }, 1],
    [{ collection: 'wsl' }, 1],
    [{ collection: 'prompts' }, 0],
    [{ collection: 'constructor' }, 0], // a collection id that is also an object key
    [{ collection: 'image' }, 0], // a collection id that is also a category's
    [{ collection: '' }, 0],
  ])('%j counts %i', (view, n) => {
    expect(countInView(LIBRARY, view)).toBe(n);
  });
});

describe('categoryCounts', () => {
  it('counts every built-in view in one pass as countInView does', () => {
    const counts = categoryCounts(LIBRARY);
    expect(BUILT_IN_VIEWS.map((v) => counts[v.id])).toEqual(BUILT_IN_VIEWS.map((v) => countInView(LIBRARY, v.id)));
  });
});

describe('searchClips', () => {
  it('answers the list itself for a blank search and the matches in order otherwise', () => {
    expect(searchClips(LIBRARY, '   ')).toBe(LIBRARY);
    expect(searchClips(LIBRARY, ' EACCES ').map((c) => c.id)).toEqual(['shot']);
    expect(searchClips(LIBRARY, ';b').map((c) => c.id)).toEqual(['build']);
    expect(searchClips(LIBRARY, 'png erro')).toEqual([]);
  });

  it('reads a changed clip record anew and tolerates fields that are null', () => {
    const edited = [{ ...LIBRARY[0], content: 'Até logo' }, ...LIBRARY.slice(1)];
    expect(searchClips(LIBRARY, 'até').map((c) => c.id)).toEqual([]);
    expect(searchClips(edited, 'até').map((c) => c.id)).toEqual(['welcome']);
    const nulls = clip('n', { content: 'nulo', ocr_text: null, shortcut: null } as unknown as Partial<ClipItem>);
    expect(searchClips([nulls], 'nulo')).toEqual([nulls]);
  });
});

describe('clipMatchesSearch', () => {
  it.each([
    ['', 'shot', true],
    ['   ', 'shot', true],
    ['WEL', 'welcome', true], // through the shortcut, ignoring case
    ['  bem-VINDO ', 'welcome', true],
    ['eacces', 'shot', true], // the recognised text
    ['eacces', 'build', false],
    [';cy', 'cyan', true],
    ['ghp_', 'token', true], // a sensitive clip is found by its content
    ['nada', 'site', false],
    ['png erro', 'shot', false], // never across the content and the recognised text
    ['build;b', 'build', false], // nor across the content and the shortcut
  ])('%j finds %s: %s', (search, id, found) => {
    expect(
      clipMatchesSearch(
        LIBRARY.find((c) => c.id === id)!,
        search,
      ),
    ).toBe(found);
  });
});

describe('visibleClips and selectedClip', () => {
  const ids = (clips: ClipItem[]) => clips.map((c) => c.id);

  it.each<[ClipView, string, string[]]>([
    ['all', '', ['welcome', 'build', 'cyan', 'shot', 'site', 'token']],
    ['shortcuts', '', ['welcome', 'build', 'cyan']],
    ['shortcuts', 'npm', ['build']],
    ['pinned', 'npm', []],
    [{ collection: 'wsl' }, '', ['build']],
  ])('view %j, search %j', (view, search, expected) => {
    expect(ids(visibleClips(LIBRARY, view, search))).toEqual(expected);
  });

  it.each<[string | null, string[], string | null]>([
    ['cyan', ['welcome', 'cyan'], 'cyan'],
    ['cyan', ['welcome', 'build'], 'welcome'], // hidden: the first shown one
    [null, ['build', 'cyan'], 'build'],
    ['cyan', [], null],
  ])('selected %s among %j is %s', (selectedId, shownIds, expected) => {
    const shown = LIBRARY.filter((c) => shownIds.includes(c.id));
    expect(selectedClip(shown, selectedId)?.id ?? null).toBe(expected);
  });
});
