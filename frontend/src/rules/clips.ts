import type { ClipItem, ClipType } from '../types';

export interface ClipClassification {
  clip_type: ClipType;
  is_sensitive: boolean;
}

// Secrets are recognised by their leading marker only; what follows is free.
const SENSITIVE_PREFIXES = [
  /^ghp_[A-Za-z0-9]{20,}/, // GitHub classic personal access token
  /^sk-[A-Za-z0-9]{20,}/, // secret API key (OpenAI and others)
  /^AKIA[A-Z0-9]{16}/, // AWS access-key id
  /^-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY-----/, // PEM private key of any type
];

const IMAGE_START = /^(?:\/mnt\/|[A-Za-z]:\\)/;
const IMAGE_END = /\.(?:png|jpe?g|webp|gif|bmp|svg)$/i;

const COLOR_RULES = [
  /^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/,
  /^rgba?\(\s*\d+\s*,\s*\d+\s*,\s*\d+.*\)$/,
  /^hsla?\(\s*\d+.*\)$/,
];

const LINK_RULES = [/^https?:\/\/\S+$/, /^www\.\S+$/, /^[A-Za-z0-9-]+\.(?:com|org|net|io|dev|br|app)(?:\/\S*)?$/];

const COMMAND_PREFIXES = [
  'npm ',
  'yarn ',
  'pnpm ',
  'cargo ',
  'git ',
  'docker ',
  'kubectl ',
  'wsl ',
  'powershell ',
  'sudo ',
  'apt ',
  'cd ',
  'ls ',
  'cat ',
  'curl ',
  'gh ',
];
const CODE_CHARS = /[{};()=>]/;
const CODE_WORDS =
  /(?:^|[^A-Za-z0-9_])(?:const|let|var|function|import|export|return|class|interface|fn|pub|struct|impl|async|await)(?:[^A-Za-z0-9_]|$)/;
const CODE_PATHS = [/^\/mnt\/[a-z]\//, /^[A-Z]:\\/];

function isCode(text: string): boolean {
  return (
    COMMAND_PREFIXES.some((p) => text.startsWith(p)) ||
    CODE_CHARS.test(text) ||
    CODE_WORDS.test(text) ||
    CODE_PATHS.some((re) => re.test(text))
  );
}

/** Kind of a clipboard text, and whether it looks like a secret. */
export function classifyClip(raw: string): ClipClassification {
  const text = raw.trim();
  const is_sensitive = SENSITIVE_PREFIXES.some((re) => re.test(text));
  let clip_type: ClipType = 'text';
  if (IMAGE_START.test(text) && IMAGE_END.test(text)) clip_type = 'image';
  else if (COLOR_RULES.some((re) => re.test(text))) clip_type = 'color';
  else if (LINK_RULES.some((re) => re.test(text))) clip_type = 'link';
  else if (isCode(text)) clip_type = 'code';
  return { clip_type, is_sensitive };
}

export const HISTORY_LIMIT = 50;

/** Pinned clips and snippets are the user's own: never limited, never dropped by a sync. */
export function isKeptClip(clip: ClipItem): boolean {
  return clip.pinned === true || (typeof clip.shortcut === 'string' && clip.shortcut !== '');
}

/** Kept clips first, in order, then the newest 50 of the others. */
export function trimClipHistory(clips: ClipItem[]): ClipItem[] {
  const kept: ClipItem[] = [];
  const history: ClipItem[] = [];
  for (const clip of clips) (isKeptClip(clip) ? kept : history).push(clip);
  return kept.concat(history.slice(0, HISTORY_LIMIT));
}

/** True when two flat records have the same keys holding the same values. */
function sameRecord(a: object, b: object): boolean {
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  return keys.every((key) => Object.prototype.hasOwnProperty.call(b, key) && Object.is(left[key], right[key]));
}

/**
 * `next` with each record that equals the record of its id in `previous` replaced by that earlier
 * record; `previous` itself when every record and the order are unchanged. A reloaded library is
 * mostly what the page already holds: sharing the records lets the copy just read go at once
 * (the views keep their last render's lists until they render again, so two copies of a library of
 * screenshots would otherwise stay), and an unchanged library renders nothing.
 */
export function keepUnchanged<T extends { id: string }>(previous: readonly T[], next: T[]): T[] {
  if (previous.length === 0) return next;
  const byId = new Map(previous.map((record) => [record.id, record]));
  let same = previous.length === next.length;
  const merged = next.map((record, i) => {
    const earlier = byId.get(record.id);
    const kept = earlier !== undefined && sameRecord(earlier, record) ? earlier : record;
    if (kept !== previous[i]) same = false;
    return kept;
  });
  return same ? (previous as T[]) : merged;
}

/** Local time of day as the library shows it: "HH:MM", 24-hour clock. */
export function clipTimestamp(date: Date = new Date()): string {
  return date.toLocaleTimeString('pt-BR', { hour: '2-digit', minute: '2-digit', hour12: false });
}

/** What a sensitive clip shows instead of its content. */
export const SENSITIVE_MASK = '••••••••••••••••••••';

/** The text a clip's row shows: its content, or the mask when it is sensitive. */
export function shownClipText(clip: ClipItem): string {
  return clip.is_sensitive ? SENSITIVE_MASK : clip.content;
}

/** Code and images read in a fixed-width face. */
export function isMonoClip(clip: ClipItem): boolean {
  return clip.clip_type === 'code' || clip.clip_type === 'image';
}

/** Where the shell hands its page a big picture (a screenshot's data URL) to fetch instead of holding it. */
export const SHELL_PICTURE_ADDRESS = 'norvix://localhost/.preview/';

/**
 * Only a data URL of an image, or a picture the shell keeps, may become a picture: a library file may hold
 * anything, and the page loads nothing from elsewhere.
 */
export function localImagePreview(clip: ClipItem): string | null {
  const preview = clip.image_preview;
  return preview?.startsWith('data:image/') || preview?.startsWith(SHELL_PICTURE_ADDRESS) ? preview : null;
}
