// What the page may ask of the native side: one method per command it uses. Two
// implementations serve it, inside the shell (shellApi) and outside (browserApi).
import type {
  AIQuotaInfo,
  AppConfig,
  AsSent,
  SavedConfig,
  BarPosition,
  ClipboardImageResult,
  ClipboardLibraryData,
  GitHubContributionsPayload,
  MediaTrackInfo,
  MonitorInfo,
  SetAsideLibrary,
  SystemMetrics,
  Unrecognised,
  UpdateInfo,
  WindowInfo,
  Workspace,
} from '../types';

// Replies whose records carry names (themes, widget types, clip types, quota
// statuses) come back as sent; their readers in rules/names give the typed records.
export interface NativeApi {
  // Settings and workspaces
  loadConfig(): Promise<AsSent<AppConfig>>;
  saveConfig(config: SavedConfig): Promise<void>;
  getWorkspaces(): Promise<AsSent<Workspace>[]>;

  // System readings and windows
  checkFullscreenApp(): Promise<boolean>;
  getSystemMetrics(): Promise<SystemMetrics>;
  listOpenWindows(): Promise<WindowInfo[]>;
  registerAppBar(hwnd: number, position: string, height: number): Promise<void>;
  focusWindow(hwnd: number): Promise<void>;
  closeWindow(hwnd: number): Promise<void>;
  setAutostart(enable: boolean): Promise<void>;
  selectFile(): Promise<string | null>;
  extractIcon(path: string): Promise<string | null>;

  // Widget data
  getAIQuotas(): Promise<AsSent<AIQuotaInfo>[]>;
  getMediaTrack(): Promise<MediaTrackInfo>;
  sendMediaCommand(command: string): Promise<void>;
  getGitHubContributions(username?: string | null): Promise<GitHubContributionsPayload>;

  // Windows of the program
  openSettingsWindow(): Promise<void>;
  closeSettingsWindow(): Promise<void>;
  startDragWindow(): Promise<void>;
  setIgnoreCursorEvents(ignore: boolean): Promise<void>;
  getCursorInWindow(): Promise<[number, number] | null>;
  listMonitors(): Promise<MonitorInfo[]>;
  positionDockWindow(position: BarPosition | Unrecognised, monitorIndex?: number | null): Promise<void>;
  openClipboardLibraryWindow(): Promise<void>;
  closeClipboardLibraryWindow(): Promise<void>;

  // Updates
  checkForUpdates(): Promise<UpdateInfo>;
  installUpdate(downloadUrl: string): Promise<string>;
  downloadUpdateSilent(downloadUrl: string): Promise<string>;
  restartAndUpdate(): Promise<void>;

  // Clipboard library
  /**
   * Inside the shell the reply names the revision it holds, and the library file set aside in the
   * data folder while there is one.
   */
  loadClipboardLibrary(): Promise<
    AsSent<ClipboardLibraryData> & { revision?: number | null; set_aside?: SetAsideLibrary | null }
  >;
  /** `revision`: the one the copy is based on; a save over another window's newer one is refused. */
  saveClipboardLibrary(data: ClipboardLibraryData, revision?: number): Promise<void>;
  saveClipboardImageForWsl(): Promise<ClipboardImageResult>;
  copyImageFileToClipboard(windowsPath: string): Promise<void>;
  extractImageOcr(windowsPath: string): Promise<string>;
  pasteIntoActiveApp(text: string): Promise<void>;
  launchApp(path: string): Promise<string>;
}
