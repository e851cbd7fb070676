import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { COMMAND_NAMES, type CommandName } from '../../src/native/contract';
import * as samples from '../../src/native/sampleData';
import { APP_VERSION, DEFAULT_GITHUB_USERNAME, DEFAULT_SHORTCUTS, UPDATE_PAGE_URL } from '../../src/rules/settings';
import type { SavedConfig } from '../../src/types';
import { fakeIpc, loadPage, stubClipboard } from './helpers';

type Env = {
  prompt: ReturnType<typeof vi.fn>;
  open: ReturnType<typeof vi.fn>;
  clipboard: ReturnType<typeof stubClipboard>['clipboard'];
  log: ReturnType<typeof vi.spyOn>;
};
type Check = (result: unknown, env: Env) => void;
const check = (fn: Check) => ({ check: fn });
const NOTHING = undefined;

interface Row {
  method: string;
  args: unknown[];
  cmd: CommandName;
  /** What the shell receives; commands without arguments get an empty object. */
  cmdArgs: Record<string, unknown>;
  /** C: caught and answered; P: passed on; L: logged and passed on. */
  policy: 'C' | 'P' | 'L';
  /** Console error line on a caught failure (policy C); null: caught silently. */
  message?: string | null;
  /** Answer outside the shell, and after a caught failure. */
  outside: unknown;
  /** The method answers nothing even when the command replies. */
  returnsNothing?: boolean;
}

const sampleConfig = {
  theme: 'glass',
  auto_hide: false,
  bar_position: 'bottom',
  workspaces: samples.sampleWorkspaces(),
};

// Commands the page never calls: the bar reserves no screen space it would have to give back.
const UNUSED_COMMANDS: CommandName[] = ['unregister_app_bar'];

const METHODS: Row[] = [
  {
    method: 'loadConfig',
    args: [],
    cmd: 'load_config',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao carregar configuração nativa:',
    outside: sampleConfig,
  },
  {
    method: 'saveConfig',
    args: [{ theme: 'neon' }],
    cmd: 'save_config',
    cmdArgs: { config: { theme: 'neon' } },
    policy: 'C',
    message: 'Falha ao salvar configuração nativa:',
    outside: check(() => expect(localStorage.getItem('norvix_dock_config')).toBe('{"theme":"neon"}')),
    returnsNothing: true,
  },
  {
    method: 'getWorkspaces',
    args: [],
    cmd: 'get_workspaces',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao chamar get_workspaces:',
    outside: samples.sampleWorkspaces(),
  },
  {
    method: 'checkFullscreenApp',
    args: [],
    cmd: 'check_fullscreen_app',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao verificar app em tela cheia:',
    outside: false,
  },
  {
    method: 'getSystemMetrics',
    args: [],
    cmd: 'get_system_metrics',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao chamar get_system_metrics:',
    outside: check((r) => {
      const m = r as { cpu_usage: number };
      expect(m).toMatchObject({ memory_used_mb: 8400, memory_total_mb: 16384, memory_percentage: 51.2 });
      expect(Number.isInteger(m.cpu_usage) && m.cpu_usage >= 18 && m.cpu_usage <= 63).toBe(true);
    }),
  },
  {
    method: 'listOpenWindows',
    args: [],
    cmd: 'list_open_windows',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao listar janelas:',
    outside: samples.sampleOpenWindows(),
  },
  {
    method: 'registerAppBar',
    args: [7, 'bottom', 80],
    cmd: 'register_app_bar',
    cmdArgs: { hwnd: 7, position: 'bottom', height: 80 },
    policy: 'C',
    message: 'Falha ao registrar AppBar:',
    outside: NOTHING,
    returnsNothing: true,
  },
  {
    method: 'focusWindow',
    args: [101],
    cmd: 'focus_window',
    cmdArgs: { hwnd: 101 },
    policy: 'C',
    message: 'Falha ao focar janela:',
    outside: check((r, env) => {
      expect(r).toBeUndefined();
      expect(env.log).toHaveBeenLastCalledWith('[Mock Focus Window]: 101');
    }),
    returnsNothing: true,
  },
  {
    method: 'closeWindow',
    args: [102],
    cmd: 'close_window',
    cmdArgs: { hwnd: 102 },
    policy: 'C',
    message: 'Falha ao fechar janela:',
    outside: check((r, env) => {
      expect(r).toBeUndefined();
      expect(env.log).toHaveBeenLastCalledWith('[Mock Close Window]: 102');
    }),
    returnsNothing: true,
  },
  {
    method: 'setAutostart',
    args: [true],
    cmd: 'set_autostart',
    cmdArgs: { enable: true },
    policy: 'L',
    message: 'Falha ao definir autostart:',
    outside: check((r, env) => {
      expect(r).toBeUndefined();
      expect(env.log).toHaveBeenLastCalledWith('[Autostart]: true');
    }),
    returnsNothing: true,
  },
  {
    method: 'selectFile',
    args: [],
    cmd: 'select_file',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao abrir seletor nativo:',
    outside: check((r, env) => {
      expect(r).toBeNull(); // the stubbed prompt was cancelled
      expect(env.prompt).toHaveBeenCalledWith(
        'Informe o caminho do executável (.exe):',
        'C:\\Program Files\\App\\app.exe',
      );
    }),
  },
  {
    method: 'extractIcon',
    args: ['/Applications/X.app'],
    cmd: 'extract_icon',
    cmdArgs: { path: '/Applications/X.app' },
    policy: 'C',
    message: 'Falha ao extrair ícone:',
    outside: null,
  },
  {
    method: 'getAIQuotas',
    args: [],
    cmd: 'get_ai_quotas',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao coletar cotas de IA nativas:',
    outside: samples.sampleAIQuotas(),
  },
  {
    method: 'getMediaTrack',
    args: [],
    cmd: 'get_media_track',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao obter mídia nativa:',
    outside: check((r) => expect(r).toMatchObject({ is_playing: true, progress_percent: 45 })),
  },
  {
    method: 'sendMediaCommand',
    args: ['next'],
    cmd: 'send_media_command',
    cmdArgs: { command: 'next' },
    policy: 'C',
    message: 'Falha ao enviar comando de mídia:',
    outside: check((r, env) => {
      expect(r).toBeUndefined();
      expect(env.log).toHaveBeenLastCalledWith('[Media Command]: next');
    }),
    returnsNothing: true,
  },
  {
    method: 'openSettingsWindow',
    args: [],
    cmd: 'open_settings_window',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao abrir janela nativa de ajustes:',
    outside: NOTHING,
    returnsNothing: true,
  },
  {
    method: 'closeSettingsWindow',
    args: [],
    cmd: 'close_settings_window',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao fechar janela nativa de ajustes:',
    outside: NOTHING,
    returnsNothing: true,
  },
  {
    method: 'startDragWindow',
    args: [],
    cmd: 'start_drag_window',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao iniciar arraste da janela:',
    outside: NOTHING,
    returnsNothing: true,
  },
  {
    method: 'setIgnoreCursorEvents',
    args: [true],
    cmd: 'set_ignore_cursor_events',
    cmdArgs: { ignore: true },
    policy: 'C',
    message: 'Falha ao configurar click-through da janela:',
    outside: NOTHING,
    returnsNothing: true,
  },
  {
    method: 'getCursorInWindow',
    args: [],
    cmd: 'get_cursor_in_window',
    cmdArgs: {},
    policy: 'C',
    message: null,
    outside: null,
  },
  {
    method: 'listMonitors',
    args: [],
    cmd: 'list_monitors',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao listar monitores:',
    outside: samples.sampleMonitors(),
  },
  {
    method: 'positionDockWindow',
    args: ['top'],
    cmd: 'position_dock_window',
    cmdArgs: { position: 'top', monitorIndex: null },
    policy: 'C',
    message: 'Falha ao posicionar janela do dock:',
    outside: NOTHING,
    returnsNothing: true,
  },
  {
    method: 'getGitHubContributions',
    args: ['ana'],
    cmd: 'get_github_contributions',
    cmdArgs: { username: 'ana' },
    policy: 'P',
    outside: samples.sampleContributions('ana'),
  },
  {
    method: 'checkForUpdates',
    args: [],
    cmd: 'check_for_updates',
    cmdArgs: {},
    policy: 'P',
    outside: {
      current_version: APP_VERSION,
      latest_version: APP_VERSION,
      has_update: false,
      release_notes: 'Você está usando a versão mais recente.',
      page_url: UPDATE_PAGE_URL,
      auto_update_enabled: false,
    },
  },
  {
    method: 'installUpdate',
    args: ['https://u/x.dmg'],
    cmd: 'install_update',
    cmdArgs: { downloadUrl: 'https://u/x.dmg' },
    policy: 'P',
    outside: 'Simulação de atualização concluída',
  },
  {
    method: 'downloadUpdateSilent',
    args: ['https://u/x.dmg'],
    cmd: 'download_update_silent',
    cmdArgs: { downloadUrl: 'https://u/x.dmg' },
    policy: 'P',
    outside: 'Simulação: download silencioso concluído',
  },
  {
    method: 'restartAndUpdate',
    args: [],
    cmd: 'restart_and_update',
    cmdArgs: {},
    policy: 'P',
    outside: NOTHING,
    returnsNothing: true,
  },
  {
    method: 'saveClipboardImageForWsl',
    args: [],
    cmd: 'save_clipboard_image_for_wsl',
    cmdArgs: {},
    policy: 'P',
    outside: samples.sampleImageCapture(),
  },
  {
    method: 'copyImageFileToClipboard',
    args: ['/tmp/a.png'],
    cmd: 'copy_image_file_to_clipboard',
    cmdArgs: { windowsPath: '/tmp/a.png' },
    policy: 'P',
    outside: NOTHING,
    returnsNothing: true,
  },
  {
    method: 'openClipboardLibraryWindow',
    args: [],
    cmd: 'open_clipboard_library_window',
    cmdArgs: {},
    policy: 'P',
    outside: check((r, env) => {
      expect(r).toBeUndefined();
      expect(env.open).toHaveBeenCalledWith('/?view=clipboard-library', '_blank', 'width=1020,height=640');
    }),
    returnsNothing: true,
  },
  {
    method: 'closeClipboardLibraryWindow',
    args: [],
    cmd: 'close_clipboard_library_window',
    cmdArgs: {},
    policy: 'P',
    outside: NOTHING,
    returnsNothing: true,
  },
  {
    method: 'loadClipboardLibrary',
    args: [],
    cmd: 'load_clipboard_library',
    cmdArgs: {},
    policy: 'C',
    message: 'Falha ao carregar biblioteca de clipboard nativa:',
    outside: samples.sampleLibrary(),
  },
  {
    method: 'saveClipboardLibrary',
    args: [{ clips: [], collections: [] }],
    cmd: 'save_clipboard_library',
    cmdArgs: { data: { clips: [], collections: [] } },
    policy: 'C',
    message: 'Falha ao salvar biblioteca de clipboard nativa:',
    outside: check(() =>
      expect(localStorage.getItem('norvix_clipboard_library')).toBe('{"clips":[],"collections":[]}'),
    ),
    returnsNothing: true,
  },
  {
    method: 'extractImageOcr',
    args: ['/tmp/a.png'],
    cmd: 'extract_image_ocr',
    cmdArgs: { windowsPath: '/tmp/a.png' },
    policy: 'P',
    outside:
      "Texto extraído via OCR (Simulação):\ndocker ps -a\nError: EACCES: permission denied, open '/var/run/docker.sock'",
  },
  {
    method: 'pasteIntoActiveApp',
    args: ['olá'],
    cmd: 'paste_into_active_app',
    cmdArgs: { text: 'olá' },
    policy: 'P',
    outside: check((r, env) => {
      expect(r).toBeUndefined();
      expect(env.clipboard.writeText).toHaveBeenCalledWith('olá');
    }),
    returnsNothing: true,
  },
  {
    method: 'launchApp',
    args: ['wt.exe'],
    cmd: 'launch_app',
    cmdArgs: { path: 'wt.exe' },
    policy: 'P',
    outside: check((r, env) => {
      expect(r).toBe('Iniciado: wt.exe');
      expect(env.log).toHaveBeenCalledWith('[Mock Launch]: wt.exe');
    }),
  },
];

function expectOutside(row: Row, result: unknown, env: Env) {
  const o = row.outside as { check?: Check } | undefined;
  if (o && typeof o === 'object' && typeof o.check === 'function') o.check(result, env);
  else expect(result).toEqual(row.outside);
}

let env: Env;
beforeEach(() => {
  localStorage.clear();
  env = {
    prompt: vi.fn(() => null),
    open: vi.fn(() => null),
    clipboard: stubClipboard().clipboard,
    log: vi.spyOn(console, 'log').mockImplementation(() => undefined),
  };
  vi.stubGlobal('prompt', env.prompt);
  vi.stubGlobal('open', env.open);
  vi.stubGlobal(
    'fetch',
    vi.fn(async () => {
      throw new TypeError('refused');
    }),
  );
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe('nativeApi: one method per command', () => {
  it('has a method for every command of the contract but those left unused on purpose', () => {
    const served: CommandName[] = METHODS.map((r) => r.cmd);
    expect(new Set(served).size, 'one method per command').toBe(served.length);
    expect(COMMAND_NAMES.filter((c) => !served.includes(c))).toEqual(UNUSED_COMMANDS);
  });

  it('has no method beyond the table', async () => {
    const { nativeApi } = await loadPage();
    expect(Object.keys(nativeApi).sort()).toEqual(METHODS.map((r) => r.method).sort());
  });

  it.each(METHODS)('$method: calls $cmd with its exact arguments and passes the reply on', async (row) => {
    const reply = { reply: row.cmd };
    const ipc = fakeIpc({ [row.cmd]: reply });
    const { nativeApi } = await loadPage(ipc);
    const result = await (nativeApi as unknown as Record<string, (...a: unknown[]) => Promise<unknown>>)[row.method](
      ...row.args,
    );
    expect(ipc.calls).toEqual([{ cmd: row.cmd, args: row.cmdArgs }]);
    if (row.returnsNothing) expect(result).toBeUndefined();
    else expect(result).toBe(reply);
  });

  it.each(METHODS)('$method: answers outside the shell without loading the bridge', async (row) => {
    const { nativeApi, isNativeShell } = await loadPage();
    expect(isNativeShell).toBe(false);
    const result = await (nativeApi as unknown as Record<string, (...a: unknown[]) => Promise<unknown>>)[row.method](
      ...row.args,
    );
    expectOutside(row, result, env);
  });

  it.each(METHODS)('$method: on a native failure ($policy)', async (row) => {
    const failure = 'Falha nativa de teste';
    const all = Object.fromEntries(METHODS.map((r) => [r.cmd, { reject: failure }]));
    const ipc = fakeIpc(all);
    const { nativeApi } = await loadPage(ipc);
    const run = (nativeApi as unknown as Record<string, (...a: unknown[]) => Promise<unknown>>)[row.method](
      ...row.args,
    );
    if (row.policy === 'P') {
      if (row.method === 'checkForUpdates') await expect(run).rejects.toThrow(new Error(failure));
      else await expect(run).rejects.toBe(failure);
      expect(console.error).not.toHaveBeenCalled();
      return;
    }
    if (row.policy === 'L') {
      await expect(run).rejects.toBe(failure);
      expect(console.error).toHaveBeenCalledWith(row.message, failure);
      return;
    }
    const result = await run;
    expectOutside(row, result, env);
    if (row.message === null) expect(console.error).not.toHaveBeenCalled();
    else expect(console.error).toHaveBeenCalledWith(row.message, failure);
  });
});

describe('nativeApi details', () => {
  it('logs the mock lines also after a successful native call', async () => {
    const { nativeApi } = await loadPage(fakeIpc());
    await nativeApi.focusWindow(5);
    await nativeApi.setAutostart(false);
    expect(env.log).toHaveBeenCalledWith('[Mock Focus Window]: 5');
    expect(env.log).toHaveBeenCalledWith('[Autostart]: false');
  });

  it('checkForUpdates turns a rejection without text into a fixed message', async () => {
    const { nativeApi } = await loadPage(fakeIpc({ check_for_updates: { reject: {} } }));
    await expect(nativeApi.checkForUpdates()).rejects.toThrow('Erro ao verificar atualizações');
  });

  it('selectFile outside the shell answers the typed path, null for an empty one', async () => {
    const { nativeApi } = await loadPage();
    env.prompt.mockReturnValueOnce('C:\\Tools\\app.exe').mockReturnValueOnce('');
    expect(await nativeApi.selectFile()).toBe('C:\\Tools\\app.exe');
    expect(await nativeApi.selectFile()).toBeNull();
  });

  it('positionDockWindow passes a given display index', async () => {
    const ipc = fakeIpc();
    const { nativeApi } = await loadPage(ipc);
    await nativeApi.positionDockWindow('bottom', 2);
    expect(ipc.calls[0].args).toEqual({ position: 'bottom', monitorIndex: 2 });
  });

  it('loadConfig outside the shell reads stored settings only when they hold workspaces', async () => {
    const { nativeApi } = await loadPage();
    const stored = {
      theme: 'neon',
      auto_hide: true,
      bar_position: 'top',
      workspaces: [{ id: 'x', name: 'X', color: '#000000', pinned_apps: [], widgets: [] }],
    };
    localStorage.setItem('norvix_dock_config', JSON.stringify(stored));
    expect(await nativeApi.loadConfig()).toEqual(stored);

    localStorage.setItem('norvix_dock_config', JSON.stringify({ ...stored, workspaces: [] }));
    expect(await nativeApi.loadConfig()).toEqual(sampleConfig);

    localStorage.setItem('norvix_dock_config', '{oops');
    expect(await nativeApi.loadConfig()).toEqual(sampleConfig);
    expect(console.error).toHaveBeenCalledWith('Erro ao ler do LocalStorage:', expect.any(SyntaxError));
  });

  it('loadClipboardLibrary outside the shell reads a stored library whose clips is a list', async () => {
    const { nativeApi } = await loadPage();
    const stored = { clips: [], collections: [{ id: 'c', name: 'C', color: '#fff' }] };
    localStorage.setItem('norvix_clipboard_library', JSON.stringify(stored));
    expect(await nativeApi.loadClipboardLibrary()).toEqual(stored);

    localStorage.setItem('norvix_clipboard_library', JSON.stringify({ clips: 'no' }));
    expect(await nativeApi.loadClipboardLibrary()).toEqual(samples.sampleLibrary());

    localStorage.setItem('norvix_clipboard_library', 'nope');
    expect(await nativeApi.loadClipboardLibrary()).toEqual(samples.sampleLibrary());
    expect(console.error).toHaveBeenCalledWith(
      'Erro ao ler biblioteca de clipboard do LocalStorage:',
      expect.any(SyntaxError),
    );
  });

  it('a failed native save keeps the record in browser storage for a later failed load', async () => {
    const ipc = fakeIpc({ save_config: { reject: 'disco cheio' }, load_config: { reject: 'ilegível' } });
    const { nativeApi } = await loadPage(ipc);
    const config: SavedConfig = {
      ...sampleConfig,
      theme: 'dark',
      bar_position: 'bottom',
      icon_size: 48,
      autostart: false,
      github_username: DEFAULT_GITHUB_USERNAME,
      weather_city: 'São Paulo',
      pomodoro_minutes: 25,
      shortcuts: { ...DEFAULT_SHORTCUTS },
    };
    await nativeApi.saveConfig(config);
    expect(await nativeApi.loadConfig()).toEqual(config);
  });

  it('welcome sample clip ends with the repository page', async () => {
    const lib = samples.sampleLibrary();
    expect(lib.clips.map((c) => c.id)).toEqual(['clip-default-1', 'clip-default-2', 'clip-default-3']);
    expect(lib.clips[0].content).toMatch(/^Olá! Seja muito bem-vindo ao Norvix Dock\. Acesse: https?:\/\//);
    expect(samples.sampleWorkspaces()[0].widgets[1]).toEqual({
      id: 'ai-1',
      widget_type: 'ai-quota',
      size: 'wide',
      title: 'Cotas de IA',
    });
    expect(samples.sampleContributions(null).username).toBe(DEFAULT_GITHUB_USERNAME);
  });
});

describe('contributions asked from the page', () => {
  const levels = (n: number) => Array.from({ length: n }, (_, i) => ({ date: `d${i}`, level: i % 5 }));

  it.each([
    {
      name: 'ten levels give groups of 4, 4 and 2',
      body: { total: { lastYear: 321 }, contributions: levels(10) },
      weeks: [
        [0, 1, 2, 3],
        [4, 0, 1, 2],
        [3, 4],
      ],
      total: 321,
    },
    {
      name: 'only the last 36 days count',
      body: { total: { lastYear: 5 }, contributions: levels(40) },
      weeks: Array.from({ length: 9 }, (_, w) => [0, 1, 2, 3].map((d) => (4 + w * 4 + d) % 5)),
      total: 5,
    },
    {
      name: 'missing levels and totals read as 0',
      body: { contributions: [{}, { level: 2 }] },
      weeks: [[0, 2]],
      total: 0,
    },
    { name: 'no contributions at all', body: {}, weeks: [], total: 0 },
  ])('$name', async ({ body, weeks, total }) => {
    const fetchMock = vi.fn(async () => new Response(JSON.stringify(body), { status: 200 }));
    vi.stubGlobal('fetch', fetchMock);
    const { nativeApi } = await loadPage();
    const result = await nativeApi.getGitHubContributions('');
    expect(result).toEqual({ total_contributions: total, weeks, username: DEFAULT_GITHUB_USERNAME });
    expect(fetchMock).toHaveBeenCalledWith(
      expect.stringMatching(new RegExp(`/v4/${DEFAULT_GITHUB_USERNAME}\\?y=last$`)),
    );
  });

  it('an unsuccessful answer gives the sample; the user name cannot leave its path segment', async () => {
    const fetchMock = vi.fn(async () => new Response('nope', { status: 404 }));
    vi.stubGlobal('fetch', fetchMock);
    const { nativeApi } = await loadPage();
    expect(await nativeApi.getGitHubContributions('../x?y')).toEqual(samples.sampleContributions('../x?y'));
    expect(fetchMock).toHaveBeenCalledWith(expect.stringContaining('/v4/..%2Fx%3Fy?y=last'));
    expect(console.error).not.toHaveBeenCalled();
  });

  it('a refused request is logged and gives the sample', async () => {
    const { nativeApi } = await loadPage();
    expect(await nativeApi.getGitHubContributions()).toEqual(samples.sampleContributions());
    expect(console.error).toHaveBeenCalledWith('Erro no fallback do GitHub:', expect.any(TypeError));
  });
});
