// What the library window's rail and timeline show: built-in views, a collection as a view, the
// search, and which clip the inspector holds.
import type { ClipItem } from '../types';

export type BuiltInViewId = 'all' | 'image' | 'shortcuts' | 'pinned' | 'code' | 'link' | 'color';

export const BUILT_IN_VIEWS: ReadonlyArray<{ id: BuiltInViewId; label: string }> = [
  { id: 'all', label: 'Timeline Visual' },
  { id: 'image', label: 'Screenshots & OCR' },
  { id: 'shortcuts', label: 'Inline Shortcuts (;)' },
  { id: 'pinned', label: 'Itens Fixados' },
  { id: 'code', label: 'Snippets de Código' },
  { id: 'link', label: 'Links & URLs' },
  { id: 'color', label: 'Paleta de Cores' },
];

const BUILT_IN_RULES: Record<BuiltInViewId, (clip: ClipItem) => boolean> = {
  all: () => true,
  image: (c) => c.clip_type === 'image',
  shortcuts: (c) => typeof c.shortcut === 'string' && c.shortcut !== '',
  pinned: (c) => c.pinned === true,
  code: (c) => c.clip_type === 'code',
  link: (c) => c.clip_type === 'link',
  color: (c) => c.clip_type === 'color',
};

/** A built-in view id, or else the id of a collection. */
export function clipInView(clip: ClipItem, view: string): boolean {
  const rule = Object.prototype.hasOwnProperty.call(BUILT_IN_RULES, view)
    ? BUILT_IN_RULES[view as BuiltInViewId]
    : null;
  return rule ? rule(clip) : clip.collection_id === view;
}

/** The clips of every built-in view, counted in one pass over the library. */
export function builtInViewCounts(clips: readonly ClipItem[]): Record<BuiltInViewId, number> {
  const counts = { all: 0, image: 0, shortcuts: 0, pinned: 0, code: 0, link: 0, color: 0 };
  const views = BUILT_IN_VIEWS.map((v) => v.id);
  for (const clip of clips) for (const view of views) if (BUILT_IN_RULES[view](clip)) counts[view]++;
  return counts;
}

/** Clips of a view, over the whole library (the search does not change the counts). */
export function countInView(clips: readonly ClipItem[], view: string): number {
  let n = 0;
  for (const clip of clips) if (clipInView(clip, view)) n++;
  return n;
}

// The lower-cased texts a search looks in, made once per clip record: a library change makes
// new records only for the clips it touched, and a keystroke then lowers nothing.
const searchTexts = new WeakMap<ClipItem, string[]>();

function lowerTexts(clip: ClipItem): string[] {
  let texts = searchTexts.get(clip);
  if (!texts) {
    texts = [];
    for (const text of [clip.content, clip.ocr_text, clip.shortcut]) {
      if (typeof text === 'string' && text !== '') texts.push(text.toLowerCase());
    }
    searchTexts.set(clip, texts);
  }
  return texts;
}

/** What a search looks for: the text trimmed and in lower case ('' finds everything). */
export function searchKey(search: string): string {
  return search.trim().toLowerCase();
}

/** True when `key` (see searchKey) is empty or found in the content, note or shortcut. */
export function clipMatchesKey(clip: ClipItem, key: string): boolean {
  return key === '' || lowerTexts(clip).some((text) => text.includes(key));
}

/** True when the trimmed, lower-cased search is empty or found in the content, note or shortcut. */
export function clipMatchesSearch(clip: ClipItem, search: string): boolean {
  return clipMatchesKey(clip, searchKey(search));
}

/** The clips a search finds, in the store's order; the list itself when the search is empty. */
export function searchClips(clips: readonly ClipItem[], search: string): readonly ClipItem[] {
  const key = searchKey(search);
  return key === '' ? clips : clips.filter((clip) => clipMatchesKey(clip, key));
}

/** The clips the timeline shows, in the store's order. */
export function visibleClips(clips: readonly ClipItem[], view: string, search: string): ClipItem[] {
  const key = searchKey(search);
  return clips.filter((clip) => clipMatchesKey(clip, key) && clipInView(clip, view));
}

/** The shown clip with the chosen id, else the first shown clip, else none. */
export function selectedClip(shown: readonly ClipItem[], selectedId: string | null): ClipItem | null {
  return shown.find((clip) => clip.id === selectedId) ?? shown[0] ?? null;
}
