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

/** Clips of a view, over the whole library (the search does not change the counts). */
export function countInView(clips: readonly ClipItem[], view: string): number {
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

/** The clips the timeline shows, in the store's order. */
export function visibleClips(clips: readonly ClipItem[], view: string, search: string): ClipItem[] {
  return clips.filter((clip) => clipMatchesSearch(clip, search) && clipInView(clip, view));
}

/** The shown clip with the chosen id, else the first shown clip, else none. */
export function selectedClip(shown: readonly ClipItem[], selectedId: string | null): ClipItem | null {
  return shown.find((clip) => clip.id === selectedId) ?? shown[0] ?? null;
}
