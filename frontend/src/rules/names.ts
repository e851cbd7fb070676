// The named values of the records, and how a name read from the native side
// enters the page. A newer build may write names this one does not know: those
// stay as read, so that a save from this page never rewrites them.
import type {
  AsSent,
  BarPosition,
  ClipItem,
  ClipType,
  DockWidget,
  AIQuotaInfo,
  QuotaStatus,
  Theme,
  Unrecognised,
  WidgetSize,
  WidgetType,
  Workspace,
} from '../types';

// Each set as an object, so the compiler checks it holds every name of its union and no other.
const THEMES = { glass: true, dark: true, neon: true } satisfies Record<Theme, true>;
const BAR_POSITIONS = { bottom: true, top: true } satisfies Record<BarPosition, true>;
const WIDGET_TYPES = {
  clock: true,
  'system-stats': true,
  'media-player': true,
  pomodoro: true,
  'drop-zone': true,
  weather: true,
  github: true,
  terminal: true,
  pet: true,
  'ai-quota': true,
  clipboard: true,
} satisfies Record<WidgetType, true>;
const WIDGET_SIZES = { tile: true, wide: true } satisfies Record<WidgetSize, true>;
const CLIP_TYPES = { text: true, code: true, link: true, color: true, image: true } satisfies Record<ClipType, true>;
const QUOTA_STATUSES = { ok: true, warning: true, exceeded: true } satisfies Record<QuotaStatus, true>;

function named(set: object, x: unknown): boolean {
  return typeof x === 'string' && Object.prototype.hasOwnProperty.call(set, x);
}

export const isTheme = (x: unknown): x is Theme => named(THEMES, x);
export const isBarPosition = (x: unknown): x is BarPosition => named(BAR_POSITIONS, x);
export const isWidgetType = (x: unknown): x is WidgetType => named(WIDGET_TYPES, x);
export const isWidgetSize = (x: unknown): x is WidgetSize => named(WIDGET_SIZES, x);
export const isClipType = (x: unknown): x is ClipType => named(CLIP_TYPES, x);
export const isQuotaStatus = (x: unknown): x is QuotaStatus => named(QUOTA_STATUSES, x);

/** The read name: one of the set, or the text kept as it came. */
function enter<T extends string>(isKnown: (x: unknown) => x is T, sent: string): T | Unrecognised {
  // The one place an unknown name is marked as such; nothing else makes an Unrecognised.
  return isKnown(sent) ? sent : (sent as Unrecognised);
}

export const themeOf = (sent: string): Theme | Unrecognised => enter(isTheme, sent);
export const barPositionOf = (sent: string): BarPosition | Unrecognised => enter(isBarPosition, sent);
export const clipTypeOf = (sent: string): ClipType | Unrecognised => enter(isClipType, sent);

export function readWidget(sent: AsSent<DockWidget>): DockWidget {
  return { ...sent, widget_type: enter(isWidgetType, sent.widget_type), size: enter(isWidgetSize, sent.size) };
}

export function readWorkspace(sent: AsSent<Workspace>): Workspace {
  return { ...sent, widgets: sent.widgets.map(readWidget) };
}

/**
 * The clip as sent: its type, known or not, is the same text `clipTypeOf` gives, so the record is taken as it
 * is: a library of 10,000 clips is not copied record by record at every load.
 */
export function readClip(sent: AsSent<ClipItem>): ClipItem {
  return sent as ClipItem;
}

/** A quota entry is a reading and never saved: an unknown status shows as "ok" does. */
export function readQuota(sent: AsSent<AIQuotaInfo>): AIQuotaInfo {
  return { ...sent, status: isQuotaStatus(sent.status) ? sent.status : 'ok' };
}
