import { describe, expect, it } from 'vitest';
import { LINE_CHARS, PREVIEW_CHARS, clipLine, clipPreview, splitForEditor, textPrefix } from '../../src/rules/clipText';
import type { ClipItem } from '../../src/types';

const clip = (content: string, extra: Partial<ClipItem> = {}): ClipItem => ({
  id: 'c',
  content,
  clip_type: 'text',
  pinned: false,
  timestamp: '10:00',
  ...extra,
});

describe('textPrefix', () => {
  it.each([
    ['abc', 5, 'abc'],
    ['abcdef', 3, 'abc'],
    ['ab😀cd', 3, 'ab'], // the pair is not split
    ['ab😀cd', 4, 'ab😀'],
  ])('%j cut to %i is %j', (text, max, expected) => {
    expect(textPrefix(text, max)).toBe(expected);
  });
});

describe('what a view lays out of a clip', () => {
  const long = 'x'.repeat(PREVIEW_CHARS * 3);

  it('a row and a preview take a prefix; a sensitive clip shows the mask', () => {
    expect(clipLine(clip(long))).toHaveLength(LINE_CHARS);
    expect(clipPreview(clip(long))).toHaveLength(PREVIEW_CHARS);
    expect(clipLine(clip('curto'))).toBe('curto');
    expect(clipLine(clip(long, { is_sensitive: true }))).toBe('••••••••••••••••••••');
    expect(clipPreview(clip('ghp_x', { is_sensitive: true }))).toBe('••••••••••••••••••••');
  });

  it('an editor holds the start of a long text and the rest joins it back whole', () => {
    const text = `${'a'.repeat(PREVIEW_CHARS)}${'b'.repeat(10)}`;
    const { head, rest } = splitForEditor(text);
    expect(head).toHaveLength(PREVIEW_CHARS);
    expect(head + rest).toBe(text);
    expect(splitForEditor('curto')).toEqual({ head: 'curto', rest: '' });
  });
});
