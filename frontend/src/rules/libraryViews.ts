// What the library window's rail names its views, and which clip the inspector holds.
import type { ClipItem } from '../types';
import { CLIP_CATEGORY_IDS, type ClipCategory } from './clipViews';

const VIEW_LABELS: Record<ClipCategory, string> = {
  all: 'Timeline Visual',
  image: 'Screenshots & OCR',
  shortcuts: 'Inline Shortcuts (;)',
  pinned: 'Itens Fixados',
  code: 'Snippets de Código',
  link: 'Links & URLs',
  color: 'Paleta de Cores',
};

export const BUILT_IN_VIEWS: ReadonlyArray<{ id: ClipCategory; label: string }> = CLIP_CATEGORY_IDS.map((id) => ({
  id,
  label: VIEW_LABELS[id],
}));

/** The shown clip with the chosen id, else the first shown clip, else none. */
export function selectedClip(shown: readonly ClipItem[], selectedId: string | null): ClipItem | null {
  return shown.find((clip) => clip.id === selectedId) ?? shown[0] ?? null;
}
