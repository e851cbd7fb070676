// Made by scripts/contract.mjs from contract.json, which the native build prints: do not edit.
// The records as they cross the boundary, each command with its arguments and reply, and each
// event with its payload.

export interface AIQuotaInfo {
  id: string;
  name: string;
  used_requests: number;
  total_requests: number;
  used_percentage: number;
  resets_in: string;
  status: string;
  cost_estimate_usd?: number | null;
  source: string;
}

export interface AppConfig {
  theme: string;
  auto_hide: boolean;
  bar_position: string;
  icon_size?: number | null;
  autostart?: boolean | null;
  github_username?: string | null;
  weather_city?: string | null;
  pomodoro_minutes?: number | null;
  pause_in_fullscreen?: boolean | null;
  auto_update_on_restart?: boolean | null;
  shortcuts?: ShortcutConfig | null;
  workspaces: Workspace[];
}

export interface ClipCollection {
  id: string;
  name: string;
  color: string;
}

export interface ClipItem {
  id: string;
  content: string;
  clip_type: string;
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

export interface ClipboardImageResult {
  windows_path: string;
  wsl_path: string;
  data_url: string;
  dimensions: string;
}

export interface ClipboardLibraryData {
  clips: ClipItem[];
  collections: ClipCollection[];
}

export interface DockWidget {
  id: string;
  widget_type: string;
  size: string;
  title: string;
}

export interface GitHubContributionsPayload {
  total_contributions: number;
  weeks: number[][];
  username: string;
}

export interface LoadedClipboardLibrary {
  clips: ClipItem[];
  collections: ClipCollection[];
  revision?: number | null;
  set_aside?: SetAsideLibrary | null;
}

export interface MediaTrackInfo {
  title: string;
  artist: string;
  is_playing: boolean;
  progress_percent: number;
}

export interface MonitorInfo {
  index: number;
  name: string;
  width: number;
  height: number;
  is_current: boolean;
}

export interface PinnedApp {
  id: string;
  name: string;
  exec_path: string;
  icon_name: string;
  is_running: boolean;
}

export interface SavedClipboardLibrary {
  clips: ClipItem[];
  collections: ClipCollection[];
  revision?: number | null;
  saved_by?: string | null;
  merged?: boolean | null;
}

export interface SetAsideLibrary {
  file_name: string;
  folder: string;
  over_limit: boolean;
}

export interface ShortcutConfig {
  quick_paste: string;
  clipboard_library: string;
  command_palette: string;
  settings: string;
  toggle_dock: string;
}

export interface SystemMetrics {
  cpu_usage: number;
  memory_used_mb: number;
  memory_total_mb: number;
  memory_percentage: number;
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

export interface WindowInfo {
  id: number;
  title: string;
  process_name: string;
  is_minimized: boolean;
}

export interface Workspace {
  id: string;
  name: string;
  color: string;
  pinned_apps: PinnedApp[];
  widgets: DockWidget[];
}

export interface Commands {
  load_config: { args: Record<string, never>; reply: AppConfig };
  save_config: {
    args: {
      config: AppConfig;
    };
    reply: null;
  };
  get_workspaces: { args: Record<string, never>; reply: Workspace[] };
  load_clipboard_library: { args: Record<string, never>; reply: LoadedClipboardLibrary };
  save_clipboard_library: {
    args: {
      data: ClipboardLibraryData;
      revision?: number | null;
    };
    reply: null;
  };
  paste_into_active_app: {
    args: {
      text: string;
    };
    reply: null;
  };
  copy_image_file_to_clipboard: {
    args: {
      windowsPath: string;
    };
    reply: null;
  };
  save_clipboard_image_for_wsl: { args: Record<string, never>; reply: ClipboardImageResult };
  extract_image_ocr: {
    args: {
      windowsPath: string;
    };
    reply: string;
  };
  get_system_metrics: { args: Record<string, never>; reply: SystemMetrics };
  get_media_track: { args: Record<string, never>; reply: MediaTrackInfo };
  send_media_command: {
    args: {
      command: string;
    };
    reply: null;
  };
  get_ai_quotas: { args: Record<string, never>; reply: AIQuotaInfo[] };
  get_github_contributions: {
    args: {
      username?: string | null;
    };
    reply: GitHubContributionsPayload;
  };
  list_open_windows: { args: Record<string, never>; reply: WindowInfo[] };
  focus_window: {
    args: {
      hwnd: number;
    };
    reply: null;
  };
  close_window: {
    args: {
      hwnd: number;
    };
    reply: null;
  };
  select_file: { args: Record<string, never>; reply: string | null };
  set_autostart: {
    args: {
      enable: boolean;
    };
    reply: null;
  };
  launch_app: {
    args: {
      path: string;
    };
    reply: string;
  };
  extract_icon: {
    args: {
      path: string;
    };
    reply: null;
  };
  check_fullscreen_app: { args: Record<string, never>; reply: boolean };
  check_for_updates: { args: Record<string, never>; reply: UpdateInfo };
  download_update_silent: {
    args: {
      downloadUrl: string;
    };
    reply: string;
  };
  install_update: {
    args: {
      downloadUrl: string;
    };
    reply: string;
  };
  restart_and_update: { args: Record<string, never>; reply: null };
  position_dock_window: {
    args: {
      position?: string | null;
      monitorIndex?: number | null;
    };
    reply: null;
  };
  list_monitors: { args: Record<string, never>; reply: MonitorInfo[] };
  get_cursor_in_window: { args: Record<string, never>; reply: [number, number] | null };
  set_ignore_cursor_events: {
    args: {
      ignore: boolean;
    };
    reply: null;
  };
  start_drag_window: { args: Record<string, never>; reply: null };
  open_settings_window: { args: Record<string, never>; reply: null };
  close_settings_window: { args: Record<string, never>; reply: null };
  open_clipboard_library_window: { args: Record<string, never>; reply: null };
  close_clipboard_library_window: { args: Record<string, never>; reply: null };
  register_app_bar: {
    args: {
      hwnd: number;
      position: string;
      height: number;
    };
    reply: null;
  };
  unregister_app_bar: {
    args: {
      hwnd: number;
    };
    reply: null;
  };
}

export type CommandName = keyof Commands;

export const COMMAND_NAMES: readonly CommandName[] = [
  'load_config',
  'save_config',
  'get_workspaces',
  'load_clipboard_library',
  'save_clipboard_library',
  'paste_into_active_app',
  'copy_image_file_to_clipboard',
  'save_clipboard_image_for_wsl',
  'extract_image_ocr',
  'get_system_metrics',
  'get_media_track',
  'send_media_command',
  'get_ai_quotas',
  'get_github_contributions',
  'list_open_windows',
  'focus_window',
  'close_window',
  'select_file',
  'set_autostart',
  'launch_app',
  'extract_icon',
  'check_fullscreen_app',
  'check_for_updates',
  'download_update_silent',
  'install_update',
  'restart_and_update',
  'position_dock_window',
  'list_monitors',
  'get_cursor_in_window',
  'set_ignore_cursor_events',
  'start_drag_window',
  'open_settings_window',
  'close_settings_window',
  'open_clipboard_library_window',
  'close_clipboard_library_window',
  'register_app_bar',
  'unregister_app_bar',
];

/** The events the native side sends, each with its payload. */
export interface Events {
  'config-updated': AppConfig;
  'clipboard-library-updated': SavedClipboardLibrary;
  'settings-opened': null;
  'clipboard-library-opened': null;
  'global-hotkey': string;
  'cursor-moved': unknown;
}

export type EventName = keyof Events;

export const EVENT_NAMES: readonly EventName[] = [
  'config-updated',
  'clipboard-library-updated',
  'settings-opened',
  'clipboard-library-opened',
  'global-hotkey',
  'cursor-moved',
];
