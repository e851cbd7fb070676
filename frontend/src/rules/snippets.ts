// Snippet shortcuts: a ";" followed by a word, typed and then a space, stands for a clip's content.
import type { ClipItem } from '../types';

/**
 * The shortcut as stored: trimmed, with ";" put in front when missing. Empty text and a lone
 * ";" mean no shortcut (undefined), since "; " ends far too many ordinary sentences.
 */
export function normalizeShortcut(raw: string): string | undefined {
  const text = raw.trim();
  if (text === '' || text === ';') return undefined;
  return text.startsWith(';') ? text : `;${text}`;
}

export interface Expansion {
  text: string;
  shortcut: string;
}

/**
 * The first clip, in library order, whose shortcut (case kept, beginning with ";") and one space
 * end `text`: that ending becomes the clip's content and one space. Null when none applies.
 */
export function expandShortcut(text: string, clips: readonly ClipItem[]): Expansion | null {
  if (!text.includes(';')) return null;
  for (const clip of clips) {
    const shortcut = clip.shortcut;
    if (typeof shortcut !== 'string' || !shortcut.startsWith(';')) continue;
    const ending = `${shortcut} `;
    if (text.endsWith(ending)) {
      return { text: `${text.slice(0, text.length - ending.length)}${clip.content} `, shortcut };
    }
  }
  return null;
}

/** The value a text field takes after expansion, or null when no snippet applies. */
export function expandSnippet(value: string, clips: readonly ClipItem[]): string | null {
  return expandShortcut(value, clips)?.text ?? null;
}
