// What the two lists of clips show (the bar's clipboard popover and the library window): the
// categories they share, a collection as a view, and the search.
import type { ClipItem } from '../types';

/** The categories of clip, in the order both lists offer them. */
export const CLIP_CATEGORY_IDS = ['all', 'image', 'shortcuts', 'pinned', 'code', 'link', 'color'] as const;

export type ClipCategory = (typeof CLIP_CATEGORY_IDS)[number];

/** A category, or the clips of one collection (the library window's rail). */
export type ClipView = ClipCategory | { collection: string };

const CATEGORY_RULES: Record<ClipCategory, (clip: ClipItem) => boolean> = {
  all: () => true,
  image: (c) => c.clip_type === 'image',
  shortcuts: (c) => typeof c.shortcut === 'string' && c.shortcut !== '',
  pinned: (c) => c.pinned === true,
  code: (c) => c.clip_type === 'code',
  link: (c) => c.clip_type === 'link',
  color: (c) => c.clip_type === 'color',
};

export function clipInView(clip: ClipItem, view: ClipView): boolean {
  return typeof view === 'string' ? CATEGORY_RULES[view](clip) : clip.collection_id === view.collection;
}

export function sameView(a: ClipView, b: ClipView): boolean {
  if (typeof a === 'string' || typeof b === 'string') return a === b;
  return a.collection === b.collection;
}

/** Clips of a view, over the whole library (the search does not change the counts). */
export function countInView(clips: readonly ClipItem[], view: ClipView): number {
  let n = 0;
  for (const clip of clips) if (clipInView(clip, view)) n++;
  return n;
}

/** The clips of every category, counted in one pass over the library. */
export function categoryCounts(clips: readonly ClipItem[]): Record<ClipCategory, number> {
  const counts = { all: 0, image: 0, shortcuts: 0, pinned: 0, code: 0, link: 0, color: 0 };
  for (const clip of clips) for (const id of CLIP_CATEGORY_IDS) if (CATEGORY_RULES[id](clip)) counts[id]++;
  return counts;
}

// The lower-cased text a search looks in, made once per clip record (a library change makes new
// records only for the clips it touched): the content, the recognised text and the shortcut,
// joined by a character no typed search holds, so one `includes` per clip finds a key in any of
// them and never across two.
const SEPARATOR = '\u0000';
const searchTexts = new WeakMap<ClipItem, string>();

function searchText(clip: ClipItem): string {
  let text = searchTexts.get(clip);
  if (text === undefined) {
    const parts: string[] = [];
    for (const part of [clip.content, clip.ocr_text, clip.shortcut]) {
      if (typeof part === 'string' && part !== '') parts.push(part.toLowerCase());
    }
    text = parts.join(SEPARATOR);
    searchTexts.set(clip, text);
  }
  return text;
}

// The search texts of a whole list, in its order: a keystroke then reads one array instead of
// looking up every clip.
const searchIndexes = new WeakMap<readonly ClipItem[], string[]>();

function searchIndex(clips: readonly ClipItem[]): string[] {
  let index = searchIndexes.get(clips);
  if (!index) {
    index = clips.map(searchText);
    searchIndexes.set(clips, index);
  }
  return index;
}

/** Makes the library's search texts now, so that the first keystroke lowers nothing either. */
export function prepareSearch(clips: readonly ClipItem[]): void {
  searchIndex(clips);
}

function foundIn(text: string, key: string): boolean {
  if (!key.includes(SEPARATOR)) return text.includes(key);
  return text.split(SEPARATOR).some((part) => part.includes(key));
}

/** What a search looks for: the text trimmed and in lower case ('' finds everything). */
export function searchKey(search: string): string {
  return search.trim().toLowerCase();
}

/** True when `key` (see searchKey) is empty or found in the content, note or shortcut. */
export function clipMatchesKey(clip: ClipItem, key: string): boolean {
  return key === '' || foundIn(searchText(clip), key);
}

/** True when the trimmed, lower-cased search is empty or found in the content, note or shortcut. */
export function clipMatchesSearch(clip: ClipItem, search: string): boolean {
  return clipMatchesKey(clip, searchKey(search));
}

/** The clips a search finds, in the store's order; the list itself when the search is empty. */
export function searchClips(clips: readonly ClipItem[], search: string): readonly ClipItem[] {
  const key = searchKey(search);
  if (key === '') return clips;
  const index = searchIndex(clips);
  const found: ClipItem[] = [];
  for (let i = 0; i < clips.length; i++) if (foundIn(index[i], key)) found.push(clips[i]);
  return found;
}

/**
 * The clips a list shows, in the store's order: the search (trimmed, any case) looks in the
 * content, the recognised text and the shortcut, sensitive clips included.
 */
export function visibleClips(clips: readonly ClipItem[], view: ClipView, search: string): ClipItem[] {
  return searchClips(clips, search).filter((clip) => clipInView(clip, view));
}
