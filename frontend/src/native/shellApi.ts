// The service layer inside the shell: each method calls its command through
// the bridge. Methods with a fallback (most of them) catch a rejected call, log
// it and answer as the browser implementation does; the others pass the
// rejection on.
import { browserApi, storedConfigOr } from './browserApi';
import type { CommandName, Commands } from './contract';
import type { NativeApi } from './api';
import { errorText, isRefusedLibrarySave } from './errorText';
import { loadCore } from './shell';

type ArgsOf<K extends CommandName> = Commands[K]['args'];

/** Calls a command with its arguments; a command without any takes none. */
async function call<K extends CommandName>(
  cmd: K,
  ...args: ArgsOf<K> extends Record<string, never> ? [] : [ArgsOf<K>]
): Promise<Commands[K]['reply']> {
  const core = await loadCore();
  return args.length === 0 ? core.invoke<Commands[K]['reply']>(cmd) : core.invoke<Commands[K]['reply']>(cmd, args[0]);
}

/** Native call; on rejection logs `message` (when given) and answers `fallback()`. */
async function caught<T>(native: () => Promise<T>, message: string | null, fallback: () => T | Promise<T>): Promise<T> {
  try {
    return await native();
  } catch (err) {
    if (message !== null) console.error(message, err);
  }
  return fallback();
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

export const shellApi: NativeApi = {
  // Settings and workspaces
  loadConfig() {
    return caught(
      () => call('load_config'),
      'Falha ao carregar configuração nativa:',
      () => storedConfigOr(() => shellApi.getWorkspaces()),
    );
  },

  saveConfig(config) {
    return caught(
      () => call('save_config', { config }).then(nothing),
      'Falha ao salvar configuração nativa:',
      () => browserApi.saveConfig(config),
    );
  },

  getWorkspaces() {
    return caught(() => call('get_workspaces'), 'Falha ao chamar get_workspaces:', browserApi.getWorkspaces);
  },

  // System readings and windows
  checkFullscreenApp() {
    return caught(
      () => call('check_fullscreen_app'),
      'Falha ao verificar app em tela cheia:',
      browserApi.checkFullscreenApp,
    );
  },

  getSystemMetrics() {
    return caught(() => call('get_system_metrics'), 'Falha ao chamar get_system_metrics:', browserApi.getSystemMetrics);
  },

  listOpenWindows() {
    return caught(() => call('list_open_windows'), 'Falha ao listar janelas:', browserApi.listOpenWindows);
  },

  registerAppBar(hwnd, position, height) {
    return caught(
      () => call('register_app_bar', { hwnd, position, height }).then(nothing),
      'Falha ao registrar AppBar:',
      nothing,
    );
  },

  async focusWindow(hwnd) {
    await caught(() => call('focus_window', { hwnd }).then(nothing), 'Falha ao focar janela:', nothing);
    await browserApi.focusWindow(hwnd);
  },

  async closeWindow(hwnd) {
    await caught(() => call('close_window', { hwnd }).then(nothing), 'Falha ao fechar janela:', nothing);
    await browserApi.closeWindow(hwnd);
  },

  /** Logs a refusal and passes it on: the switch must not show a state the system did not take. */
  async setAutostart(enable) {
    try {
      await call('set_autostart', { enable });
    } catch (err) {
      console.error('Falha ao definir autostart:', err);
      throw err;
    }
    await browserApi.setAutostart(enable);
  },

  selectFile() {
    return caught(() => call('select_file'), 'Falha ao abrir seletor nativo:', browserApi.selectFile);
  },

  extractIcon(path) {
    return caught(
      () => call('extract_icon', { path }),
      'Falha ao extrair ícone:',
      () => browserApi.extractIcon(path),
    );
  },

  // Widget data
  getAIQuotas() {
    return caught(() => call('get_ai_quotas'), 'Falha ao coletar cotas de IA nativas:', browserApi.getAIQuotas);
  },

  getMediaTrack() {
    return caught(() => call('get_media_track'), 'Falha ao obter mídia nativa:', browserApi.getMediaTrack);
  },

  async sendMediaCommand(command) {
    await caught(
      () => call('send_media_command', { command }).then(nothing),
      'Falha ao enviar comando de mídia:',
      nothing,
    );
    await browserApi.sendMediaCommand(command);
  },

  // A failure goes to the caller: the page cannot ask the service itself inside the shell,
  // and sample contributions would pass for a refused user's own.
  getGitHubContributions(username) {
    return call('get_github_contributions', { username });
  },

  // Windows of the program
  openSettingsWindow() {
    return caught(
      () => call('open_settings_window').then(nothing),
      'Falha ao abrir janela nativa de ajustes:',
      nothing,
    );
  },

  closeSettingsWindow() {
    return caught(
      () => call('close_settings_window').then(nothing),
      'Falha ao fechar janela nativa de ajustes:',
      nothing,
    );
  },

  startDragWindow() {
    return caught(() => call('start_drag_window').then(nothing), 'Falha ao iniciar arraste da janela:', nothing);
  },

  setIgnoreCursorEvents(ignore) {
    return caught(
      () => call('set_ignore_cursor_events', { ignore }).then(nothing),
      'Falha ao configurar click-through da janela:',
      nothing,
    );
  },

  getCursorInWindow() {
    return caught(() => call('get_cursor_in_window'), null, browserApi.getCursorInWindow);
  },

  listMonitors() {
    return caught(() => call('list_monitors'), 'Falha ao listar monitores:', browserApi.listMonitors);
  },

  positionDockWindow(position, monitorIndex) {
    return caught(
      () => call('position_dock_window', { position, monitorIndex: monitorIndex ?? null }).then(nothing),
      'Falha ao posicionar janela do dock:',
      nothing,
    );
  },

  openClipboardLibraryWindow() {
    return call('open_clipboard_library_window').then(nothing);
  },

  closeClipboardLibraryWindow() {
    return call('close_clipboard_library_window').then(nothing);
  },

  // Updates
  async checkForUpdates() {
    try {
      return await call('check_for_updates');
    } catch (err) {
      throw new Error(errorText(err) || 'Erro ao verificar atualizações', { cause: err });
    }
  },

  installUpdate(downloadUrl) {
    return call('install_update', { downloadUrl });
  },

  downloadUpdateSilent(downloadUrl) {
    return call('download_update_silent', { downloadUrl });
  },

  restartAndUpdate() {
    return call('restart_and_update').then(nothing);
  },

  // Clipboard library
  loadClipboardLibrary() {
    return caught(
      () => call('load_clipboard_library'),
      'Falha ao carregar biblioteca de clipboard nativa:',
      async () => standIn(await browserApi.loadClipboardLibrary()),
    );
  },

  async saveClipboardLibrary(data, revision) {
    try {
      await call('save_clipboard_library', revision === undefined ? { data } : { data, revision });
    } catch (err) {
      // Refused before writing (too large to read back, a picture no longer kept): the store
      // decides; browser storage would only hide it.
      if (isRefusedLibrarySave(err)) throw err;
      console.error('Falha ao salvar biblioteca de clipboard nativa:', err);
      await browserApi.saveClipboardLibrary(data);
    }
  },

  saveClipboardImageForWsl() {
    return call('save_clipboard_image_for_wsl');
  },

  copyImageFileToClipboard(windowsPath) {
    return call('copy_image_file_to_clipboard', { windowsPath }).then(nothing);
  },

  extractImageOcr(windowsPath) {
    return call('extract_image_ocr', { windowsPath });
  },

  pasteIntoActiveApp(text) {
    return call('paste_into_active_app', { text }).then(nothing);
  },

  launchApp(path) {
    return call('launch_app', { path });
  },
};
