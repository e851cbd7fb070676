import type { ClipItem } from '../types';

/**
 * The value a text field takes when it ends with a snippet's shortcut and one space: that
 * ending replaced by the clip's content and one space. Null when no snippet applies. The first
 * clip in library order wins; a shortcut must begin with ";".
 */
export function expandSnippet(value: string, clips: readonly ClipItem[]): string | null {
  if (value === '' || !value.includes(';')) return null;
  for (const clip of clips) {
    const shortcut = clip.shortcut;
    if (!shortcut || !shortcut.startsWith(';')) continue;
    if (!value.endsWith(`${shortcut} `)) continue;
    return `${value.slice(0, value.length - shortcut.length - 1)}${clip.content} `;
  }
  return null;
}
