// Records exchanged with the native core; keys are the JSON keys.
import type * as Wire from './native/contract';

declare const unrecognised: unique symbol;

/**
 * A name this build does not know, kept exactly as it was read (a newer build
 * may have written it): views show it by their rule for unknown values and the
 * next save writes it back unchanged. Made only by the readers in rules/names.
 */
export type Unrecognised = string & { readonly [unrecognised]: true };

/**
 * A record as it arrives from the native side, before its names are read:
 * every text field is plain text.
 */
export type AsSent<T> = T extends string
  ? string
  : T extends readonly (infer U)[]
    ? AsSent<U>[]
    : T extends object
      ? { [K in keyof T]: AsSent<T[K]> }
      : T;

export type Theme = 'glass' | 'dark' | 'neon';

export type BarPosition = 'bottom' | 'top';

export type WidgetType =
  | 'clock'
  | 'system-stats'
  | 'media-player'
  | 'pomodoro'
  | 'drop-zone'
  | 'weather'
  | 'github'
  | 'terminal'
  | 'pet'
  | 'ai-quota'
  | 'clipboard';

export type WidgetSize = 'tile' | 'wide';

export type ClipType = 'text' | 'code' | 'link' | 'color' | 'image';

export type QuotaStatus = 'ok' | 'warning' | 'exceeded';

// The records' fields come from the command contract (native/contract.ts, made from the native
// declarations); here they only narrow texts that carry names.

export type ShortcutConfig = Wire.ShortcutConfig;

export type PinnedApp = Wire.PinnedApp;

export interface DockWidget extends Wire.DockWidget {
  widget_type: WidgetType | Unrecognised;
  size: WidgetSize | Unrecognised;
}

export interface Workspace extends Wire.Workspace {
  pinned_apps: PinnedApp[];
  widgets: DockWidget[];
}

export interface AppConfig extends Wire.AppConfig {
  theme: Theme | Unrecognised;
  bar_position: BarPosition | Unrecognised;
  workspaces: Workspace[];
}

/** The settings record as the page sends it: ten keys, never the two it does not own. */
export interface SavedConfig extends Omit<
  Wire.AppConfig,
  'pause_in_fullscreen' | 'auto_update_on_restart' | 'shortcuts'
> {
  theme: Theme | Unrecognised;
  bar_position: BarPosition | Unrecognised;
  icon_size: number;
  autostart: boolean;
  github_username: string;
  weather_city: string;
  pomodoro_minutes: number;
  shortcuts: ShortcutConfig;
  workspaces: Workspace[];
}

/** Optional fields come from the native side as null when absent; views treat null and absent alike. */
export interface ClipItem extends Wire.ClipItem {
  clip_type: ClipType | Unrecognised;
}

export type ClipCollection = Wire.ClipCollection;

export interface ClipboardLibraryData extends Wire.ClipboardLibraryData {
  clips: ClipItem[];
}

export type ClipboardImageResult = Wire.ClipboardImageResult;

export type SetAsideLibrary = Wire.SetAsideLibrary;

export type SystemMetrics = Wire.SystemMetrics;

export type MediaTrackInfo = Wire.MediaTrackInfo;

export interface AIQuotaInfo extends Wire.AIQuotaInfo {
  status: QuotaStatus;
}

export type WindowInfo = Wire.WindowInfo;

export type MonitorInfo = Wire.MonitorInfo;

export type GitHubContributionsPayload = Wire.GitHubContributionsPayload;

export type UpdateInfo = Wire.UpdateInfo;
