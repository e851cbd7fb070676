// Searching and moving through the lists of quick paste and the command palette.
import type { ClipItem } from '../types';

const lower = (text: string | undefined) => (text ?? '').toLowerCase();

/**
 * The clip a typed shortcut asks for: the text ends with a space and, trimmed, begins with ";";
 * the first clip of the store whose shortcut equals it (letter case aside).
 */
export function clipForTypedShortcut(clips: readonly ClipItem[], typed: string): ClipItem | undefined {
  const word = typed.trim();
  if (!typed.endsWith(' ') || !word.startsWith(';')) return undefined;
  const wanted = word.toLowerCase();
  return clips.find((c) => typeof c.shortcut === 'string' && c.shortcut.toLowerCase() === wanted);
}

/**
 * The index a selection names in a list of `length` rows: a selection left beyond the end (the
 * list shrank under it) names the first row, so the highlight, the preview and Enter agree.
 */
export function shownIndex(index: number, length: number): number {
  return index >= 0 && index < length ? index : 0;
}

/** Moves a selection by `delta` with wrap-around; an empty list keeps index 0. */
export function wrapIndex(index: number, delta: number, length: number): number {
  const n = Math.max(length, 1);
  return (((index + delta) % n) + n) % n;
}

export interface Searchable {
  title: string;
  subtitle: string;
  category: string;
}

/** The palette's filter: all entries for an empty query, else those whose title, subtitle or category holds it. */
export function filterEntries<T extends Searchable>(entries: readonly T[], query: string): T[] {
  const t = query.trim().toLowerCase();
  if (!t) return entries.slice();
  return entries.filter(
    (e) => lower(e.title).includes(t) || lower(e.subtitle).includes(t) || lower(e.category).includes(t),
  );
}

/** The digit d of an Alt+digit press (Ctrl up, so the dock's Ctrl+Alt+digit stays the dock's), or null. */
export function altDigit(e: Pick<KeyboardEvent, 'altKey' | 'ctrlKey' | 'key'>): number | null {
  if (!e.altKey || e.ctrlKey || !/^[0-9]$/.test(e.key)) return null;
  return Number(e.key);
}
