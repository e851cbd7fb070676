// Records exchanged with the native core; keys are the JSON keys.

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

export interface ShortcutConfig {
  quick_paste: string;
  clipboard_library: string;
  command_palette: string;
  settings: string;
  toggle_dock: string;
}

export interface PinnedApp {
  id: string;
  name: string;
  exec_path: string;
  icon_name: string;
  is_running: boolean;
}

export interface DockWidget {
  id: string;
  widget_type: WidgetType | Unrecognised;
  size: WidgetSize | Unrecognised;
  title: string;
}

export interface Workspace {
  id: string;
  name: string;
  color: string;
  pinned_apps: PinnedApp[];
  widgets: DockWidget[];
}

export interface AppConfig {
  theme: Theme | Unrecognised;
  auto_hide: boolean;
  bar_position: BarPosition | Unrecognised;
  icon_size?: number | null;
  autostart?: boolean | null;
  github_username?: string | null;
  weather_city?: string | null;
  pomodoro_minutes?: number | null;
  pause_in_fullscreen?: boolean | null;
  auto_update_on_restart?: boolean | null;
  shortcuts?: Partial<ShortcutConfig> | null;
  workspaces: Workspace[];
}

/** The settings record as the page sends it: ten keys, never the two it does not own. */
export interface SavedConfig {
  theme: Theme | Unrecognised;
  bar_position: BarPosition | Unrecognised;
  auto_hide: boolean;
  icon_size: number;
  autostart: boolean;
  github_username: string;
  weather_city: string;
  pomodoro_minutes: number;
  shortcuts: ShortcutConfig;
  workspaces: Workspace[];
}

/** Optional fields come from the native side as null when absent; views treat null and absent alike. */
export interface ClipItem {
  id: string;
  content: string;
  clip_type: ClipType | Unrecognised;
  pinned: boolean;
  timestamp: string;
  is_sensitive?: boolean | null;
  image_preview?: string | null;
  windows_path?: string | null;
  wsl_path?: string | null;
  dimensions?: string | null;
  ocr_text?: string | null;
  shortcut?: string | null;
  collection_id?: string | null;
}

export interface ClipCollection {
  id: string;
  name: string;
  color: string;
}

export interface ClipboardLibraryData {
  clips: ClipItem[];
  collections: ClipCollection[];
}

export interface ClipboardImageResult {
  windows_path: string;
  wsl_path: string;
  data_url: string;
  dimensions: string;
}

export interface SystemMetrics {
  cpu_usage: number;
  memory_used_mb: number;
  memory_total_mb: number;
  memory_percentage: number;
}

export interface MediaTrackInfo {
  title: string;
  artist: string;
  is_playing: boolean;
  progress_percent: number;
}

export interface AIQuotaInfo {
  id: string;
  name: string;
  used_requests: number;
  total_requests: number;
  used_percentage: number;
  resets_in: string;
  status: QuotaStatus;
  cost_estimate_usd: number | null;
  source: string;
}

export interface WindowInfo {
  id: number;
  title: string;
  process_name: string;
  is_minimized: boolean;
}

export interface MonitorInfo {
  index: number;
  name: string;
  width: number;
  height: number;
  is_current: boolean;
}

export interface GitHubContributionsPayload {
  total_contributions: number;
  weeks: number[][];
  username: string;
}

export interface UpdateInfo {
  current_version: string;
  latest_version: string;
  has_update: boolean;
  release_notes: string;
  download_url?: string | null;
  asset_name?: string | null;
  published_at?: string | null;
  page_url: string;
  auto_update_enabled: boolean;
}
