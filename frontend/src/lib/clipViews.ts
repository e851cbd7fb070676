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

/** True when the trimmed, lower-cased search is empty or found in the content, note or shortcut. */
export function clipMatchesSearch(clip: ClipItem, search: string): boolean {
  const key = search.trim().toLowerCase();
  if (!key) return true;
  return [clip.content, clip.ocr_text, clip.shortcut].some(
    (text) => typeof text === 'string' && text.toLowerCase().includes(key),
  );
}

/**
 * The clips a list shows, in the store's order: the search (trimmed, any case) looks in the
 * content, the recognised text and the shortcut, sensitive clips included.
 */
export function visibleClips(clips: readonly ClipItem[], view: ClipView, search: string): ClipItem[] {
  return clips.filter((clip) => clipMatchesSearch(clip, search) && clipInView(clip, view));
}
