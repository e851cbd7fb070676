import { describe, expect, it } from 'vitest';
import { classifyClip, keepUnchanged, trimClipHistory } from '../../src/rules/clips';
import type { ClipItem } from '../../src/types';

const A20 = 'abcdefghijABCDEFGHIJ';

describe('classifyClip', () => {
  it.each([
    // images: a drive or /mnt/ path with a picture extension
    ['C:\\Users\\me\\shot.PNG', 'image'],
    ['/mnt/c/tmp/a.jpeg', 'image'],
    ['d:\\x\\y.svg', 'image'],
    ['/home/me/a.png', 'text'],
    ['C:\\Users\\me\\notes.txt', 'code'],
    // colours
    ['  #06B6D4  ', 'color'],
    ['#fff', 'color'],
    ['#0000007f', 'color'],
    ['#12345', 'text'],
    ['rgb(6, 182, 212)', 'color'],
    ['rgba(6,182,212, 0.5)', 'color'],
    ['hsl( 200, 50%, 40%)', 'color'],
    ['rgb(a, b, c)', 'code'],
    // links
    ['https://example.com/a?b=1', 'link'],
    ['http://x', 'link'],
    ['www.example.org', 'link'],
    ['norvix-dock.dev/docs', 'link'],
    ['example.br', 'link'],
    ['https://a b', 'text'],
    ['example.xyz', 'text'],
    // code
    ['cd projects', 'code'],
    ['git status', 'code'],
    ['gh pr list', 'code'],
    ['a = b', 'code'],
    ['x > y', 'code'],
    ['const x', 'code'],
    ['we await results', 'code'],
    ['constant values', 'text'],
    ['my_fn_name', 'text'],
    ['/mnt/d/work', 'code'],
    ['C:\\Tools', 'code'],
    ['cdrom', 'text'],
    // plain text
    ['Uma frase qualquer sem nada especial.', 'text'],
    ['', 'text'],
  ])('%j is %s', (text, type) => {
    expect(classifyClip(text).clip_type).toBe(type);
  });

  it.each([
    [`ghp_${A20}`, true, 'text'],
    [`ghp_${A20.slice(1)}`, false, 'text'],
    [`sk-${A20}xyz = 1`, true, 'code'],
    ['AKIAABCDEFGHIJKLMNOP', true, 'text'],
    ['AKIAabcdefghijklmnop', false, 'text'],
    ['-----BEGIN RSA PRIVATE KEY-----\nMIIE', true, 'text'],
    ['-----BEGIN PRIVATE KEY-----', true, 'text'],
    ['-----BEGIN OPENSSH PRIVATE KEY-----', true, 'text'],
    ['-----BEGIN PUBLIC KEY-----', false, 'text'],
    [`token: ghp_${A20}`, false, 'text'],
    [`  ghp_${A20}  `, true, 'text'],
  ])('%j sensitive=%s, type %s', (text, sensitive, type) => {
    expect(classifyClip(text)).toEqual({ clip_type: type, is_sensitive: sensitive });
  });
});

describe('trimClipHistory', () => {
  const clip = (id: string, extra: Partial<ClipItem> = {}): ClipItem => ({
    id,
    content: id,
    clip_type: 'text',
    pinned: false,
    timestamp: '10:00',
    ...extra,
  });
  const history = (n: number, prefix = 'h') => Array.from({ length: n }, (_, i) => clip(`${prefix}${i}`));

  it.each([
    { name: 'empty list', input: [], ids: [] },
    {
      name: 'kept clips move before history, order kept',
      input: [clip('a'), clip('p', { pinned: true }), clip('b'), clip('s', { shortcut: ';s' })],
      ids: ['p', 's', 'a', 'b'],
    },
    {
      name: 'an empty shortcut does not keep a clip',
      input: [clip('a'), clip('e', { shortcut: '' })],
      ids: ['a', 'e'],
    },
    { name: 'history is cut to the newest 50', input: history(52), ids: history(50).map((c) => c.id) },
    {
      name: 'kept clips are never cut and do not count',
      input: [...history(50), clip('p1', { pinned: true }), clip('x'), clip('s1', { shortcut: ';k' })],
      ids: ['p1', 's1', ...history(50).map((c) => c.id)],
    },
  ])('$name', ({ input, ids }) => {
    expect(trimClipHistory(input).map((c) => c.id)).toEqual(ids);
  });
});

describe('keepUnchanged', () => {
  const rec = (id: string, extra: Record<string, unknown> = {}) => ({
    id,
    content: `c ${id}`,
    pinned: false,
    ...extra,
  });
  const previous = [rec('a'), rec('b', { shortcut: ';b' }), rec('c', { image_preview: 'data:image/png;base64,AAAA' })];
  // Each case reads the reloaded list as fresh copies; `reused` names the records that must be the
  // earlier objects themselves.
  it.each([
    { name: 'an equal library is the earlier list itself', next: previous, reused: ['a', 'b', 'c'], same: true },
    {
      name: 'a changed record is the new one, the others the earlier ones',
      next: [previous[0], rec('b', { shortcut: ';x' }), previous[2]],
      reused: ['a', 'c'],
      same: false,
    },
    {
      name: 'a new order reuses every record',
      next: [previous[2], previous[0], previous[1]],
      reused: ['a', 'b', 'c'],
      same: false,
    },
    {
      name: 'a key taken off or given as null is a change',
      next: [rec('a', { shortcut: null }), rec('b'), previous[2]],
      reused: ['c'],
      same: false,
    },
    {
      name: 'a removed record leaves the others shared',
      next: [previous[0], previous[2]],
      reused: ['a', 'c'],
      same: false,
    },
  ])('$name', ({ next, reused, same }) => {
    const fresh = next.map((r) => ({ ...r }));
    const out = keepUnchanged(previous, fresh);
    expect(out).toEqual(fresh);
    expect(out === previous).toBe(same);
    expect(out.filter((r) => previous.includes(r)).map((r) => r.id)).toEqual(
      out.map((r) => r.id).filter((id) => reused.includes(id)),
    );
  });

  it('with nothing held the reloaded list is taken as it is', () => {
    const next = [rec('a')];
    expect(keepUnchanged([], next)).toBe(next);
  });
});
