// The service layer outside the shell: every method answers from browser
// storage, sample data or a browser feature, without any native call. The
// shell's methods answer the same way when a native call fails and has a
// fallback. Methods run their body at once, so that opening a window or writing
// the clipboard still happens inside the user's gesture.
import type {
  AppConfig,
  AsSent,
  SavedConfig,
  ClipboardLibraryData,
  GitHubContributionsPayload,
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
import type { NativeApi } from './api';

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

/** Stored settings, else minimal settings around the workspaces `workspaces()` answers. */
export async function storedConfigOr(workspaces: () => Promise<AsSent<Workspace>[]>): Promise<AsSent<AppConfig>> {
  return (
    readStoredConfig() ?? {
      theme: 'glass',
      auto_hide: false,
      bar_position: 'bottom',
      workspaces: await workspaces(),
    }
  );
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

export const browserApi: NativeApi = {
  // Settings and workspaces
  loadConfig() {
    return storedConfigOr(() => browserApi.getWorkspaces());
  },

  async saveConfig(config: SavedConfig) {
    writeStored(CONFIG_STORAGE_KEY, config);
  },

  async getWorkspaces() {
    return sampleWorkspaces();
  },

  // System readings and windows
  async checkFullscreenApp() {
    return false;
  },

  async getSystemMetrics() {
    return sampleMetrics();
  },

  async listOpenWindows() {
    return sampleOpenWindows();
  },

  async registerAppBar() {},

  async focusWindow(hwnd: number) {
    console.log(`[Mock Focus Window]: ${hwnd}`);
  },

  async closeWindow(hwnd: number) {
    console.log(`[Mock Close Window]: ${hwnd}`);
  },

  async setAutostart(enable: boolean) {
    console.log(`[Autostart]: ${enable}`);
  },

  async selectFile() {
    return window.prompt('Informe o caminho do executável (.exe):', 'C:\\Program Files\\App\\app.exe') || null;
  },

  async extractIcon() {
    return null;
  },

  // Widget data
  async getAIQuotas() {
    return sampleAIQuotas();
  },

  async getMediaTrack() {
    return sampleMediaTrack();
  },

  async sendMediaCommand(command: string) {
    console.log(`[Media Command]: ${command}`);
  },

  getGitHubContributions(username?: string | null) {
    return contributionsFromService(username);
  },

  // Windows of the program
  async openSettingsWindow() {},

  async closeSettingsWindow() {},

  async startDragWindow() {},

  async setIgnoreCursorEvents() {},

  async getCursorInWindow() {
    return null;
  },

  async listMonitors() {
    return sampleMonitors();
  },

  async positionDockWindow() {},

  async openClipboardLibraryWindow() {
    window.open(`${window.location.pathname}?view=clipboard-library`, '_blank', 'width=1020,height=640');
  },

  async closeClipboardLibraryWindow() {},

  // Updates
  async checkForUpdates() {
    return sampleUpdateInfo();
  },

  async installUpdate() {
    return 'Simulação de atualização concluída';
  },

  async downloadUpdateSilent() {
    return 'Simulação: download silencioso concluído';
  },

  async restartAndUpdate() {},

  // Clipboard library
  async loadClipboardLibrary() {
    return readStoredLibrary() ?? sampleLibrary();
  },

  async saveClipboardLibrary(data: ClipboardLibraryData) {
    writeStored(CLIPBOARD_STORAGE_KEY, data);
  },

  async saveClipboardImageForWsl() {
    return sampleImageCapture();
  },

  async copyImageFileToClipboard() {},

  async extractImageOcr() {
    return SAMPLE_OCR_TEXT;
  },

  async pasteIntoActiveApp(text: string) {
    return navigator.clipboard.writeText(text);
  },

  async launchApp(path: string) {
    console.log(`[Mock Launch]: ${path}`);
    return `Iniciado: ${path}`;
  },
};
