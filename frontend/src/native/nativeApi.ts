// The page's service layer: one method per native command it uses.
//
// Inside the shell each method calls its command through the bridge. Methods
// with a fallback (most of them) catch a rejected call, log it and answer as
// they would outside the shell; the others pass the rejection on. Outside the
// shell every method answers from browser storage, sample data or a browser
// feature, without any native call.
import type {
  AIQuotaInfo,
  AppConfig,
  AsSent,
  BarPosition,
  ClipboardImageResult,
  ClipboardLibraryData,
  GitHubContributionsPayload,
  MediaTrackInfo,
  MonitorInfo,
  SystemMetrics,
  Unrecognised,
  UpdateInfo,
  WindowInfo,
  Workspace,
} from '../types';
import {
  CLIPBOARD_STORAGE_KEY,
  CONFIG_STORAGE_KEY,
  CONTRIBUTIONS_API_URL,
  DEFAULT_GITHUB_USERNAME,
} from '../rules/settings';
import {
  SAMPLE_OCR_TEXT,
  sampleAIQuotas,
  sampleContributions,
  sampleImageCapture,
  sampleLibrary,
  sampleMediaTrack,
  sampleMetrics,
  sampleMonitors,
  sampleOpenWindows,
  sampleUpdateInfo,
  sampleWorkspaces,
} from './sampleData';
import { isNativeShell, loadCore } from './shell';

export { isNativeShell };

async function call<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const core = await loadCore();
  return args === undefined ? core.invoke<T>(cmd) : core.invoke<T>(cmd, args);
}

/** Native call; on rejection logs `message` (when given) and answers `outside()`. */
async function withFallback<T>(
  native: () => Promise<T>,
  message: string | null,
  outside: () => T | Promise<T>,
): Promise<T> {
  if (isNativeShell) {
    try {
      return await native();
    } catch (err) {
      if (message !== null) console.error(message, err);
    }
  }
  return outside();
}

/** Native call that lets a rejection through; `outside()` answers in a browser. */
function direct<T>(native: () => Promise<T>, outside: () => T | Promise<T>): Promise<T> {
  if (isNativeShell) return native();
  // Run at once: opening a window or writing the clipboard needs the user's gesture.
  try {
    return Promise.resolve(outside());
  } catch (err) {
    return Promise.reject(err);
  }
}

const nothing = (): void => undefined;

// Libraries answered from browser storage or the samples instead of the shell's file.
const standIns = new WeakSet<object>();
function standIn<T extends object>(library: T): T {
  standIns.add(library);
  return library;
}

/** True for a library that `loadClipboardLibrary` answered without the shell's file. */
export function isStandInLibrary(library: unknown): boolean {
  return typeof library === 'object' && library !== null && standIns.has(library);
}

/** The text of a rejection: the message string itself, or an error's message. */
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  if (err && typeof err === 'object' && typeof (err as { message?: unknown }).message === 'string') {
    return (err as { message: string }).message;
  }
  return '';
}

function readStoredConfig(): AsSent<AppConfig> | null {
  try {
    const raw = window.localStorage.getItem(CONFIG_STORAGE_KEY);
    if (raw) {
      const parsed = JSON.parse(raw) as AsSent<AppConfig> | null;
      if (parsed && typeof parsed === 'object' && Array.isArray(parsed.workspaces) && parsed.workspaces.length > 0) {
        return parsed;
      }
    }
  } catch (err) {
    console.error('Erro ao ler do LocalStorage:', err);
  }
  return null;
}

function readStoredLibrary(): AsSent<ClipboardLibraryData> | null {
  try {
    const raw = window.localStorage.getItem(CLIPBOARD_STORAGE_KEY);
    if (raw) {
      const parsed = JSON.parse(raw) as AsSent<ClipboardLibraryData> | null;
      if (parsed && typeof parsed === 'object' && Array.isArray(parsed.clips)) return parsed;
    }
  } catch (err) {
    console.error('Erro ao ler biblioteca de clipboard do LocalStorage:', err);
  }
  return null;
}

function writeStored(key: string, value: unknown): void {
  try {
    window.localStorage.setItem(key, JSON.stringify(value));
  } catch (err) {
    // Storage full or refused: the copy in memory stays, say why it was not kept.
    console.error('Falha ao gravar no LocalStorage:', err);
  }
}

/** Asks the public contributions service from the page itself. */
async function contributionsFromService(username?: string | null): Promise<GitHubContributionsPayload> {
  const user = username || DEFAULT_GITHUB_USERNAME;
  try {
    const res = await fetch(`${CONTRIBUTIONS_API_URL}/v4/${encodeURIComponent(user)}?y=last`);
    if (!res.ok) return sampleContributions(user);
    const data = (await res.json()) as {
      total?: { lastYear?: number | null } | null;
      contributions?: Array<{ level?: number | null } | null> | null;
    } | null;
    const days = Array.isArray(data?.contributions) ? data!.contributions! : [];
    const levels = days.slice(-36).map((d) => d?.level ?? 0);
    const weeks: number[][] = [];
    for (let i = 0; i < levels.length; i += 4) weeks.push(levels.slice(i, i + 4));
    return { total_contributions: data?.total?.lastYear ?? 0, weeks, username: user };
  } catch (err) {
    console.error('Erro no fallback do GitHub:', err);
    return sampleContributions(user);
  }
}

// Replies whose records carry names (themes, widget types, clip types, quota
// statuses) come back as sent; their readers in rules/names give the typed records.
export const nativeApi = {
  // Settings and workspaces
  loadConfig(): Promise<AsSent<AppConfig>> {
    return withFallback(
      () => call<AsSent<AppConfig>>('load_config'),
      'Falha ao carregar configuração nativa:',
      async () =>
        readStoredConfig() ?? {
          theme: 'glass',
          auto_hide: false,
          bar_position: 'bottom',
          workspaces: await nativeApi.getWorkspaces(),
        },
    );
  },

  saveConfig(config: object): Promise<void> {
    return withFallback(
      () => call('save_config', { config }).then(nothing),
      'Falha ao salvar configuração nativa:',
      () => writeStored(CONFIG_STORAGE_KEY, config),
    );
  },

  getWorkspaces(): Promise<AsSent<Workspace>[]> {
    return withFallback(
      () => call<AsSent<Workspace>[]>('get_workspaces'),
      'Falha ao chamar get_workspaces:',
      sampleWorkspaces,
    );
  },

  // System readings and windows
  checkFullscreenApp(): Promise<boolean> {
    return withFallback(
      () => call<boolean>('check_fullscreen_app'),
      'Falha ao verificar app em tela cheia:',
      () => false,
    );
  },

  getSystemMetrics(): Promise<SystemMetrics> {
    return withFallback(
      () => call<SystemMetrics>('get_system_metrics'),
      'Falha ao chamar get_system_metrics:',
      sampleMetrics,
    );
  },

  listOpenWindows(): Promise<WindowInfo[]> {
    return withFallback(() => call<WindowInfo[]>('list_open_windows'), 'Falha ao listar janelas:', sampleOpenWindows);
  },

  registerAppBar(hwnd: number, position: string, height: number): Promise<void> {
    return withFallback(
      () => call('register_app_bar', { hwnd, position, height }).then(nothing),
      'Falha ao registrar AppBar:',
      nothing,
    );
  },

  async focusWindow(hwnd: number): Promise<void> {
    await withFallback(() => call('focus_window', { hwnd }).then(nothing), 'Falha ao focar janela:', nothing);
    console.log(`[Mock Focus Window]: ${hwnd}`);
  },

  async closeWindow(hwnd: number): Promise<void> {
    await withFallback(() => call('close_window', { hwnd }).then(nothing), 'Falha ao fechar janela:', nothing);
    console.log(`[Mock Close Window]: ${hwnd}`);
  },

  /** Logs a refusal and passes it on: the switch must not show a state the system did not take. */
  async setAutostart(enable: boolean): Promise<void> {
    if (isNativeShell) {
      try {
        await call('set_autostart', { enable });
      } catch (err) {
        console.error('Falha ao definir autostart:', err);
        throw err;
      }
    }
    console.log(`[Autostart]: ${enable}`);
  },

  selectFile(): Promise<string | null> {
    return withFallback(
      () => call<string | null>('select_file'),
      'Falha ao abrir seletor nativo:',
      () => window.prompt('Informe o caminho do executável (.exe):', 'C:\\Program Files\\App\\app.exe') || null,
    );
  },

  extractIcon(path: string): Promise<string | null> {
    return withFallback(
      () => call<string | null>('extract_icon', { path }),
      'Falha ao extrair ícone:',
      () => null,
    );
  },

  // Widget data
  getAIQuotas(): Promise<AsSent<AIQuotaInfo>[]> {
    return withFallback(
      () => call<AsSent<AIQuotaInfo>[]>('get_ai_quotas'),
      'Falha ao coletar cotas de IA nativas:',
      sampleAIQuotas,
    );
  },

  getMediaTrack(): Promise<MediaTrackInfo> {
    return withFallback(
      () => call<MediaTrackInfo>('get_media_track'),
      'Falha ao obter mídia nativa:',
      sampleMediaTrack,
    );
  },

  async sendMediaCommand(command: string): Promise<void> {
    await withFallback(
      () => call('send_media_command', { command }).then(nothing),
      'Falha ao enviar comando de mídia:',
      nothing,
    );
    console.log(`[Media Command]: ${command}`);
  },

  // Inside the shell a failure goes to the caller: the page cannot ask the service itself
  // there, and sample contributions would pass for a refused user's own.
  getGitHubContributions(username?: string | null): Promise<GitHubContributionsPayload> {
    return direct(
      () => call<GitHubContributionsPayload>('get_github_contributions', { username }),
      () => contributionsFromService(username),
    );
  },

  // Windows of the program
  openSettingsWindow(): Promise<void> {
    return withFallback(
      () => call('open_settings_window').then(nothing),
      'Falha ao abrir janela nativa de ajustes:',
      nothing,
    );
  },

  closeSettingsWindow(): Promise<void> {
    return withFallback(
      () => call('close_settings_window').then(nothing),
      'Falha ao fechar janela nativa de ajustes:',
      nothing,
    );
  },

  startDragWindow(): Promise<void> {
    return withFallback(() => call('start_drag_window').then(nothing), 'Falha ao iniciar arraste da janela:', nothing);
  },

  setIgnoreCursorEvents(ignore: boolean): Promise<void> {
    return withFallback(
      () => call('set_ignore_cursor_events', { ignore }).then(nothing),
      'Falha ao configurar click-through da janela:',
      nothing,
    );
  },

  getCursorInWindow(): Promise<[number, number] | null> {
    return withFallback(
      () => call<[number, number] | null>('get_cursor_in_window'),
      null,
      () => null,
    );
  },

  listMonitors(): Promise<MonitorInfo[]> {
    return withFallback(() => call<MonitorInfo[]>('list_monitors'), 'Falha ao listar monitores:', sampleMonitors);
  },

  positionDockWindow(position: BarPosition | Unrecognised, monitorIndex?: number | null): Promise<void> {
    return withFallback(
      () => call('position_dock_window', { position, monitorIndex: monitorIndex ?? null }).then(nothing),
      'Falha ao posicionar janela do dock:',
      nothing,
    );
  },

  openClipboardLibraryWindow(): Promise<void> {
    return direct(
      () => call('open_clipboard_library_window').then(nothing),
      () => {
        window.open(`${window.location.pathname}?view=clipboard-library`, '_blank', 'width=1020,height=640');
      },
    );
  },

  closeClipboardLibraryWindow(): Promise<void> {
    return direct(() => call('close_clipboard_library_window').then(nothing), nothing);
  },

  // Updates
  async checkForUpdates(): Promise<UpdateInfo> {
    if (!isNativeShell) return sampleUpdateInfo();
    try {
      return await call<UpdateInfo>('check_for_updates');
    } catch (err) {
      throw new Error(errorText(err) || 'Erro ao verificar atualizações', { cause: err });
    }
  },

  installUpdate(downloadUrl: string): Promise<string> {
    return direct(
      () => call<string>('install_update', { downloadUrl }),
      () => 'Simulação de atualização concluída',
    );
  },

  downloadUpdateSilent(downloadUrl: string): Promise<string> {
    return direct(
      () => call<string>('download_update_silent', { downloadUrl }),
      () => 'Simulação: download silencioso concluído',
    );
  },

  restartAndUpdate(): Promise<void> {
    return direct(() => call('restart_and_update').then(nothing), nothing);
  },

  // Clipboard library
  loadClipboardLibrary(): Promise<AsSent<ClipboardLibraryData>> {
    return withFallback(
      () => call<AsSent<ClipboardLibraryData>>('load_clipboard_library'),
      'Falha ao carregar biblioteca de clipboard nativa:',
      () => standIn(readStoredLibrary() ?? sampleLibrary()),
    );
  },

  saveClipboardLibrary(data: ClipboardLibraryData): Promise<void> {
    return withFallback(
      () => call('save_clipboard_library', { data }).then(nothing),
      'Falha ao salvar biblioteca de clipboard nativa:',
      () => writeStored(CLIPBOARD_STORAGE_KEY, data),
    );
  },

  saveClipboardImageForWsl(): Promise<ClipboardImageResult> {
    return direct(() => call<ClipboardImageResult>('save_clipboard_image_for_wsl'), sampleImageCapture);
  },

  copyImageFileToClipboard(windowsPath: string): Promise<void> {
    return direct(() => call('copy_image_file_to_clipboard', { windowsPath }).then(nothing), nothing);
  },

  extractImageOcr(windowsPath: string): Promise<string> {
    return direct(
      () => call<string>('extract_image_ocr', { windowsPath }),
      () => SAMPLE_OCR_TEXT,
    );
  },

  pasteIntoActiveApp(text: string): Promise<void> {
    return direct(
      () => call('paste_into_active_app', { text }).then(nothing),
      () => navigator.clipboard.writeText(text),
    );
  },

  launchApp(path: string): Promise<string> {
    return direct(
      () => call<string>('launch_app', { path }),
      () => {
        console.log(`[Mock Launch]: ${path}`);
        return `Iniciado: ${path}`;
      },
    );
  },
};

export type NativeApi = typeof nativeApi;
