// How much of a clip's text the views lay out. A clip may hold megabytes (a pasted log, a dump),
// and the engine shapes every character of a text node even when CSS cuts it to one line; so a
// row gets a prefix long enough to fill its lines, a preview a prefix long enough to scroll
// through. Copying, pasting and saving always take the whole text from the store.
import type { ClipItem } from '../types';
import { SENSITIVE_MASK } from './clips';

/** A row or card: one line in the widest window, or two lines of a card. */
export const LINE_CHARS = 500;
/** A preview box or an editor: far more than anyone reads in it. */
export const PREVIEW_CHARS = 20_000;

/** The first `max` UTF-16 units of `text`, never splitting a surrogate pair. */
export function textPrefix(text: string, max: number): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  const end = last >= 0xd800 && last <= 0xdbff ? max - 1 : max;
  return text.slice(0, end);
}

/** The text a row or card shows for a clip: the mask, or the start of its content. */
export function clipLine(clip: ClipItem): string {
  return clip.is_sensitive ? SENSITIVE_MASK : textPrefix(clip.content, LINE_CHARS);
}

/** The text a preview shows for a clip: the mask, or the start of its content. */
export function clipPreview(clip: ClipItem): string {
  return clip.is_sensitive ? SENSITIVE_MASK : textPrefix(clip.content, PREVIEW_CHARS);
}

/**
 * An editor over a text that may be too long to lay out: it holds the first PREVIEW_CHARS and the
 * rest is kept aside, so what the editor saves or copies is the edited start and the rest
 * unchanged. For a text that fits, the editor holds all of it and `rest` is empty.
 */
export function splitForEditor(text: string): { head: string; rest: string } {
  const head = textPrefix(text, PREVIEW_CHARS);
  return { head, rest: text.slice(head.length) };
}
