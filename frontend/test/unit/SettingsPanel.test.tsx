import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { APP_VERSION, DEFAULT_SHORTCUTS } from '../../src/rules/settings';
import type { AppConfig, AsSent, Workspace } from '../../src/types';
import type { EventName } from '../../src/native/contract';
import { deferred, fakeIpc, layerQuiet, loadPage, spyOnApi, type IpcAnswer, until } from './helpers';

const SAVED_KEYS = [
  'theme',
  'bar_position',
  'auto_hide',
  'icon_size',
  'autostart',
  'github_username',
  'weather_city',
  'pomodoro_minutes',
  'shortcuts',
  'workspaces',
];

const ws = (id: string, extra: Partial<Workspace> = {}): Workspace => ({
  id,
  name: `Ambiente ${id}`,
  color: '#3b82f6',
  pinned_apps: [],
  widgets: [],
  ...extra,
});

const app = (id: string) => ({ id, name: id, exec_path: `/usr/bin/${id}`, icon_name: 'Globe', is_running: false });

function savedConfig(extra: Partial<AsSent<AppConfig>> = {}): AsSent<AppConfig> {
  return {
    theme: 'glass',
    auto_hide: false,
    bar_position: 'bottom',
    icon_size: 48,
    autostart: false,
    github_username: 'ana',
    weather_city: 'Recife',
    pomodoro_minutes: 50,
    shortcuts: { ...DEFAULT_SHORTCUTS },
    workspaces: [
      ws('w1', { pinned_apps: [app('a')] }),
      ws('w2', { widgets: [{ id: 'c', widget_type: 'clock', size: 'tile', title: 'Relógio' }] }),
    ],
    ...extra,
  };
}

const MONITORS = [
  { index: 0, name: 'Tela 1', width: 1920, height: 1080, is_current: false },
  { index: 1, name: 'Tela 2', width: 2560, height: 1440, is_current: true },
];

// Each case renders the whole window and types like a user; a busy machine makes that slow.
vi.setConfig({ testTimeout: 20000 });

// The first import transforms the whole panel; do it once, outside any case's time.
beforeAll(async () => {
  await import('../../src/views/SettingsWindow');
}, 60000);

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
});

/** The settings window's page inside the shell, loaded. */
async function openWindow(answers: Record<string, IpcAnswer> = {}, { waitForLoad = true } = {}) {
  const ipc = fakeIpc(
    { load_config: savedConfig(), get_workspaces: [], list_monitors: MONITORS, ...answers },
    'settings',
  );
  const page = await loadPage(ipc);
  const asked = spyOnApi(page.nativeApi);
  const { SettingsWindow } = await import('../../src/views/SettingsWindow');
  const user = userEvent.setup({ delay: null });
  render(<SettingsWindow />);
  if (waitForLoad) await waitFor(() => expect(page.useDockStore.getState().isLoading).toBe(false));
  // The window and its panel follow their events, and the displays have been read.
  await until(() => {
    const events = [...ipc.listeners.values()].map((l) => l.event).sort();
    expect(events).toEqual(['config-updated', 'settings-opened', 'settings-opened']);
  });
  if (waitForLoad) await layerQuiet(asked);
  const calls = (cmd: string) => ipc.calls.filter((c) => c.cmd === cmd).map((c) => c.args as Record<string, unknown>);
  // A save is asked of the layer as the action runs: none asked by now is none at all.
  const saves = async () => asked.saveConfig.mock.calls.map(([config]) => config as unknown as Record<string, unknown>);
  const emit = async (event: EventName, payload: unknown = null) => {
    act(() => ipc.emit(event, payload));
    await layerQuiet(asked);
  };
  return { ipc, user, calls, saves, emit, asked, ...page };
}

const tab = (name: string) => screen.getByRole('tab', { name });
const row = (title: string) => screen.getByRole('listitem', { name: title });

describe('the loading guard', () => {
  it('keeps every control disabled until the first load has answered', async () => {
    const gate = deferred<AsSent<AppConfig>>();
    const { user, saves } = await openWindow({ load_config: () => gate.promise }, { waitForLoad: false });
    const neon = screen.getByRole('button', { name: /Cyber Neon/ });
    expect(neon.matches(':disabled')).toBe(true);
    expect(screen.getByRole('switch', { name: 'Iniciar com o Windows' }).matches(':disabled')).toBe(true);
    await user.click(neon);
    expect(await saves()).toEqual([]);
    // The tabs and the close button stay usable.
    await user.click(tab('Widgets'));
    expect(screen.getByRole('button', { name: /Relógio & Calendário/ }).matches(':disabled')).toBe(true);
    await user.click(tab('Aparência'));

    await act(async () => gate.resolve(savedConfig()));
    await waitFor(() => expect(screen.getByRole('button', { name: /Cyber Neon/ }).matches(':disabled')).toBe(false));
    await user.click(screen.getByRole('button', { name: /Cyber Neon/ }));
    const [config] = await saves();
    expect(config.workspaces).toEqual(savedConfig().workspaces);
  });
});

describe('each control saves the whole record, ten keys in order', () => {
  type Case = [string, (t: Awaited<ReturnType<typeof openWindow>>) => Promise<void>, Record<string, unknown>];
  const cases: Case[] = [
    [
      'a theme card',
      async ({ user }) => user.click(screen.getByRole('button', { name: /Cyber Neon/ })),
      { theme: 'neon' },
    ],
    [
      'an icon size preset',
      async ({ user }) => user.click(screen.getByRole('button', { name: 'Mini (24px)' })),
      { icon_size: 24 },
    ],
    [
      'the size range, as a number',
      async () =>
        void fireEvent.change(screen.getByRole('slider', { name: 'Tamanho dos Ícones' }), { target: { value: '40' } }),
      { icon_size: 40 },
    ],
    [
      '"Superior"',
      async ({ user }) => user.click(screen.getByRole('button', { name: 'Superior' })),
      { bar_position: 'top' },
    ],
    [
      'the auto-hide switch',
      async ({ user }) => user.click(screen.getByRole('switch', { name: 'Ocultar Automaticamente (Auto-Hide)' })),
      { auto_hide: true },
    ],
    [
      'the start-at-login switch',
      async ({ user }) => user.click(screen.getByRole('switch', { name: 'Iniciar com o Windows' })),
      { autostart: true },
    ],
    [
      'a widget card',
      async ({ user }) => {
        await user.click(tab('Widgets'));
        await user.click(screen.getByRole('button', { name: /Clima ao Vivo/ }));
      },
      {
        workspaces: [
          expect.objectContaining({
            id: 'w1',
            widgets: [expect.objectContaining({ widget_type: 'weather', title: 'Clima ao Vivo', size: 'wide' })],
          }),
          savedConfig().workspaces[1],
        ],
      },
    ],
    [
      'the GitHub user, trimmed',
      async ({ user }) => {
        await user.click(tab('Widgets'));
        const box = screen.getByRole('group', { name: 'GitHub Contribuições' });
        await user.clear(within(box).getByRole('textbox'));
        await user.type(within(box).getByRole('textbox'), '  bia  ');
        await user.click(within(box).getByRole('button', { name: 'Salvar' }));
      },
      { github_username: 'bia' },
    ],
    [
      'the weather city',
      async ({ user }) => {
        await user.click(tab('Widgets'));
        const box = screen.getByRole('group', { name: 'Clima ao Vivo' });
        await user.clear(within(box).getByRole('textbox'));
        await user.type(within(box).getByRole('textbox'), 'Natal');
        await user.click(within(box).getByRole('button', { name: 'Salvar' }));
      },
      { weather_city: 'Natal' },
    ],
    [
      'the pomodoro minutes',
      async ({ user }) => {
        await user.click(tab('Widgets'));
        const box = screen.getByRole('group', { name: 'Timer Pomodoro' });
        await user.clear(within(box).getByRole('spinbutton'));
        await user.type(within(box).getByRole('spinbutton'), '30');
        await user.click(within(box).getByRole('button', { name: 'Salvar' }));
      },
      { pomodoro_minutes: 30 },
    ],
    [
      'a recorded accelerator',
      async ({ user }) => {
        await user.click(tab('Atalhos'));
        await user.click(within(row('Command Palette (Spotlight)')).getByRole('button', { name: 'Ctrl+Alt+P' }));
        await user.keyboard('{Control>}{Shift>}o{/Shift}{/Control}');
      },
      { shortcuts: { ...DEFAULT_SHORTCUTS, command_palette: 'Ctrl+Shift+O' } },
    ],
  ];

  it.each(cases)('%s', async (_label, act_, changed) => {
    const t = await openWindow();
    await act_(t);
    const saves = await t.saves();
    expect(saves).toHaveLength(1);
    expect(Object.keys(saves[0])).toEqual(SAVED_KEYS);
    const loadedRecord = savedConfig();
    const expected = Object.fromEntries(
      SAVED_KEYS.map((k) => [k, k in changed ? changed[k] : loadedRecord[k as keyof AppConfig]]),
    );
    expect(saves[0]).toEqual(expected);
  });

  it('"Restaurar Padrões" saves the defaults, shows them in all five rows and confirms for 2.2 s', async () => {
    const shortcuts = {
      quick_paste: 'Ctrl+Q',
      clipboard_library: 'Ctrl+W',
      command_palette: 'Ctrl+E',
      settings: 'Ctrl+R',
      toggle_dock: 'Ctrl+T',
    };
    const t = await openWindow({ load_config: savedConfig({ shortcuts }) });
    await t.user.click(tab('Atalhos'));
    vi.useFakeTimers();
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'Restaurar Padrões' })));
    for (const value of Object.values(DEFAULT_SHORTCUTS))
      expect(screen.getByRole('button', { name: value })).toBeTruthy();
    expect(screen.getByRole('status').textContent).toBe(
      'Atalho global atualizado e registrado no Windows imediatamente!',
    );
    await act(() => vi.advanceTimersByTimeAsync(2199));
    expect(screen.queryByRole('status')).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByRole('status')).toBeNull();
    vi.useRealTimers();
    expect((await t.saves()).map((c) => c.shortcuts)).toEqual([DEFAULT_SHORTCUTS]);
  });
});

describe('names a newer build wrote', () => {
  it('no theme or position shows as chosen, and an edit saves them and the unknown widget back unchanged', async () => {
    const hologram = { id: 'h', widget_type: 'hologram', size: 'huge', title: 'Holograma' };
    const t = await openWindow({
      load_config: savedConfig({
        theme: 'aurora',
        bar_position: 'left',
        workspaces: [{ ...ws('w1'), widgets: [hologram] }],
      }),
    });
    for (const name of [/Vidro Translúcido/, /Escuro Fosco/, /Cyber Neon/, /Inferior/, /Superior/]) {
      expect(screen.getByRole('button', { name }).getAttribute('aria-pressed')).toBe('false');
    }
    await t.user.click(tab('Widgets'));
    await t.user.click(screen.getByRole('button', { name: /Relógio & Calendário/ }));
    const [saved] = await t.saves();
    expect(saved).toMatchObject({ theme: 'aurora', bar_position: 'left' });
    expect((saved.workspaces as Workspace[])[0].widgets).toEqual([
      hologram,
      expect.objectContaining({ widget_type: 'clock' }),
    ]);
  });
});

describe('the accelerator recorder', () => {
  const armQuickPaste = async (t: Awaited<ReturnType<typeof openWindow>>) => {
    await t.user.click(tab('Atalhos'));
    await t.user.click(
      within(row('Quick Paste Anywhere (Colagem Rápida & OCR)')).getByRole('button', { name: 'Ctrl+Alt+V' }),
    );
    expect(screen.getByRole('button', { name: 'Pressione as teclas...' }).getAttribute('aria-pressed')).toBe('true');
  };
  const quickPasteSaves = async (t: Awaited<ReturnType<typeof openWindow>>) =>
    (await t.saves()).map((c) => (c.shortcuts as Record<string, string>).quick_paste);

  it.each([
    ['K alone', '{k}', 'Ctrl+Alt+K'],
    ['Shift alone, then K', '{Shift}{k}', 'Ctrl+Alt+K'],
    ['Shift with a letter', '{Shift>}{a}{/Shift}', 'Ctrl+Alt+A'],
    ['a digit', '{7}', 'Ctrl+Alt+7'],
    ['F5 alone', '{F5}', 'F5'],
    ['Ctrl+Alt+Space', '{Control>}{Alt>}[Space]{/Alt}{/Control}', 'Ctrl+Alt+Space'],
    ['Meta+Shift+P', '{Meta>}{Shift>}{p}{/Shift}{/Meta}', 'Shift+Win+P'],
    ['"+" keeps waiting, then a letter', '{Control>}{Alt>}{+}{x}{/Alt}{/Control}', 'Ctrl+Alt+X'],
  ])('%s stores %s', async (_label, keys, expected) => {
    const t = await openWindow();
    await armQuickPaste(t);
    await t.user.keyboard(keys);
    expect(await quickPasteSaves(t)).toEqual([expected]);
    expect(
      within(row('Quick Paste Anywhere (Colagem Rápida & OCR)')).getByRole('button', { name: expected }),
    ).toBeTruthy();
  });

  it('Escape disarms and keeps the old accelerator', async () => {
    const t = await openWindow();
    await armQuickPaste(t);
    await t.user.keyboard('{Escape}');
    expect(await t.saves()).toEqual([]);
    expect(screen.getByRole('button', { name: 'Ctrl+Alt+V' })).toBeTruthy();
  });

  it('no other key handler of the page sees the keys while armed', async () => {
    const t = await openWindow();
    const seen = vi.fn();
    window.addEventListener('keydown', seen);
    await armQuickPaste(t);
    await t.user.keyboard('{k}');
    window.removeEventListener('keydown', seen);
    expect(seen).not.toHaveBeenCalled();
  });

  it('a second click disarms; another row takes the arming', async () => {
    const t = await openWindow();
    await armQuickPaste(t);
    await t.user.click(within(row('Ajustes do Norvix Dock')).getByRole('button', { name: 'Ctrl+Alt+S' }));
    expect(
      within(row('Quick Paste Anywhere (Colagem Rápida & OCR)')).getByRole('button', { name: 'Ctrl+Alt+V' }),
    ).toBeTruthy();
    const armed = within(row('Ajustes do Norvix Dock')).getByRole('button', { name: 'Pressione as teclas...' });
    await t.user.click(armed);
    expect(screen.queryByRole('button', { name: 'Pressione as teclas...' })).toBeNull();
  });

  it.each([
    [
      'a tab change',
      async (t: Awaited<ReturnType<typeof openWindow>>) => {
        await t.user.click(tab('Segurança'));
        await t.user.click(tab('Atalhos'));
      },
    ],
    [
      'the close button',
      async (t: Awaited<ReturnType<typeof openWindow>>) => t.user.click(screen.getByRole('button', { name: 'Fechar' })),
    ],
    [
      'the window hidden',
      async () => {
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        act(() => void document.dispatchEvent(new Event('visibilitychange')));
        Object.defineProperty(document, 'hidden', { value: false, configurable: true });
      },
    ],
    ['the window shown again', async (t: Awaited<ReturnType<typeof openWindow>>) => t.emit('settings-opened')],
  ])('%s disarms: the next key is typed, not stored', async (_label, leave) => {
    const t = await openWindow();
    await armQuickPaste(t);
    await leave(t);
    await t.user.keyboard('{k}');
    expect(
      (await t.saves()).filter((c) => (c.shortcuts as Record<string, string>).quick_paste !== 'Ctrl+Alt+V'),
    ).toEqual([]);
    expect(screen.queryByText('Pressione as teclas...')).toBeNull();
  });
});

describe('the display picker', () => {
  it('selects the display holding the dock and moves the dock with one click', async () => {
    const t = await openWindow();
    const [one, two] = [screen.getByRole('button', { name: /Tela 1/ }), screen.getByRole('button', { name: /Tela 2/ })];
    expect(two.getAttribute('aria-pressed')).toBe('true');
    expect(two.textContent).toContain('2560x1440');
    await t.user.click(one);
    expect(t.calls('position_dock_window')).toEqual([{ position: 'bottom', monitorIndex: 0 }]);
    expect(one.getAttribute('aria-pressed')).toBe('true');
    expect(await t.saves()).toEqual([]);
  });

  it('"Superior" places the dock twice: where it is, then on the chosen display', async () => {
    const t = await openWindow();
    await t.user.click(screen.getByRole('button', { name: 'Superior' }));
    expect(t.calls('position_dock_window')).toEqual([
      { position: 'top', monitorIndex: null },
      { position: 'top', monitorIndex: 1 },
    ]);
  });

  it('reads the displays again each time the window is shown', async () => {
    const t = await openWindow();
    expect(t.calls('list_monitors')).toHaveLength(1);
    t.ipc.answers.list_monitors = MONITORS.map((m) => ({ ...m, is_current: m.index === 0 }));
    await t.emit('settings-opened');
    expect(t.calls('list_monitors')).toHaveLength(2);
    await t.user.click(screen.getByRole('button', { name: 'Inferior (Padrão)' }));
    expect(t.calls('position_dock_window').at(-1)).toEqual({ position: 'bottom', monitorIndex: 0 });
  });

  it('without displays the picker is not shown', async () => {
    await openWindow({ list_monitors: [] });
    expect(screen.queryByText('Monitor / Tela do Dock')).toBeNull();
  });
});

describe('start at login', () => {
  it('turns on, then saves', async () => {
    const t = await openWindow();
    const sw = screen.getByRole('switch', { name: 'Iniciar com o Windows' });
    await t.user.click(sw);
    await waitFor(() => expect(sw.getAttribute('aria-checked')).toBe('true'));
    expect(t.calls('set_autostart')).toEqual([{ enable: true }]);
    expect((await t.saves()).map((c) => c.autostart)).toEqual([true]);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a refusal keeps the switch, saves nothing and shows the native message', async () => {
    const message = 'Falha ao gravar LaunchAgent no macOS: Permission denied (os error 13)';
    const t = await openWindow({ set_autostart: { reject: message } });
    const sw = screen.getByRole('switch', { name: 'Iniciar com o Windows' });
    await t.user.click(sw);
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    expect(sw.getAttribute('aria-checked')).toBe('false');
    expect(await t.saves()).toEqual([]);
    // A later success clears the message.
    t.ipc.answers.set_autostart = null;
    await t.user.click(sw);
    await waitFor(() => expect(sw.getAttribute('aria-checked')).toBe('true'));
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('the pomodoro field', () => {
  it.each([
    ['120 typed by hand', '120', 120],
    ['0', '0', 25],
    ['left empty', '', 25],
    ['a fraction', '12.6', 13],
    ['a negative number', '-3', 25],
    ['the same value', '50', 50],
  ])('%s stores %s', async (_label, typed, stored) => {
    const t = await openWindow();
    await t.user.click(tab('Widgets'));
    const box = screen.getByRole('group', { name: 'Timer Pomodoro' });
    const field = within(box).getByRole('spinbutton') as HTMLInputElement;
    expect(field.value).toBe('50');
    await t.user.clear(field);
    if (typed !== '') await t.user.type(field, typed);
    await t.user.click(within(box).getByRole('button', { name: 'Salvar' }));
    expect((await t.saves()).map((c) => c.pomodoro_minutes)).toEqual([stored]);
    expect(field.value).toBe(String(stored));
    expect(within(box).getByText(`${stored} minutos`)).toBeTruthy();
  });
});

describe('reloads of the settings window', () => {
  it('settings-opened reloads the store; the fields take the new values and the first workspace is active again', async () => {
    const t = await openWindow();
    await t.user.click(tab('Ambientes'));
    await t.user.click(screen.getByRole('button', { name: /Ambiente w2/ }));
    await t.user.click(tab('Widgets'));
    t.ipc.answers.load_config = savedConfig({ github_username: 'carla', weather_city: 'Belém', pomodoro_minutes: 15 });
    await t.emit('settings-opened');
    expect(t.calls('load_config')).toHaveLength(2);
    expect((screen.getByRole('textbox', { name: 'Usuário do GitHub' }) as HTMLInputElement).value).toBe('carla');
    expect((screen.getByRole('textbox', { name: 'Cidade do clima' }) as HTMLInputElement).value).toBe('Belém');
    expect((screen.getByRole('spinbutton') as HTMLInputElement).value).toBe('15');
    expect(t.useDockStore.getState().activeWorkspaceId).toBe('w1');
  });

  it("config-updated reloads and keeps the workspace being edited, so the next save keeps the dock's change", async () => {
    const t = await openWindow();
    await t.user.click(tab('Ambientes'));
    await t.user.click(screen.getByRole('button', { name: /Ambiente w2/ }));
    // The dock added an application to w2 and saved.
    const changed = savedConfig();
    changed.workspaces[1].pinned_apps.push(app('b'));
    t.ipc.answers.load_config = changed;
    await t.emit('config-updated', changed);
    expect(t.calls('load_config')).toHaveLength(2);
    expect(screen.getByRole('button', { name: /Ambiente w2/ }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('button', { name: /Ambiente w2/ }).textContent).toContain('1 apps fixados · 1 widgets');
    await t.user.click(tab('Widgets'));
    await t.user.click(screen.getByRole('button', { name: /Pomodoro/ }));
    const [saved] = await t.saves();
    expect((saved.workspaces as Workspace[])[1].pinned_apps.map((a) => a.id)).toEqual(['b']);
    expect((saved.workspaces as Workspace[])[1].widgets.map((w) => w.widget_type)).toEqual(['clock', 'pomodoro']);
  });

  it('clipboard-library-updated loads nothing: the settings window holds no library', async () => {
    const t = await openWindow();
    const before = t.ipc.calls.length;
    const load = vi.spyOn(t.useClipboardStore.getState(), 'loadLibrary');
    await t.emit('clipboard-library-updated', { clips: [], collections: [] });
    expect(load).not.toHaveBeenCalled();
    expect(t.ipc.calls.slice(before)).toEqual([]);
  });
});

describe('the updates tab', () => {
  const info = (extra: Record<string, unknown> = {}) => ({
    current_version: APP_VERSION,
    latest_version: APP_VERSION,
    has_update: false,
    release_notes: '',
    download_url: null,
    page_url: 'https://updates.example/page',
    auto_update_enabled: true,
    ...extra,
  });
  const open = async (answers: Record<string, IpcAnswer>) => {
    const t = await openWindow({ download_update_silent: 'ok', ...answers });
    await t.user.click(tab('Atualizações'));
    return t;
  };

  it("before any check: the build's version and no verdict; no check of its own", async () => {
    const t = await open({});
    expect(screen.getByText(`v${APP_VERSION}`)).toBeTruthy();
    expect(APP_VERSION).toBe('0.4.0');
    expect(screen.queryByText('Atualizado')).toBeNull();
    expect(screen.queryByText('Nova versão disponível!')).toBeNull();
    expect(t.calls('check_for_updates')).toEqual([]);
  });

  it('no update: "Atualizado", the check button and no notes', async () => {
    const t = await open({ check_for_updates: info({ release_notes: 'nada' }) });
    await t.user.click(screen.getByRole('button', { name: 'Buscar Atualizações' }));
    expect(await screen.findByText('Atualizado')).toBeTruthy();
    expect(screen.queryByText(/Novidades da versão/)).toBeNull();
    expect(screen.queryByRole('button', { name: 'Atualizar e Reiniciar Agora' })).toBeNull();
  });

  it('while checking the button is busy and disabled', async () => {
    const gate = deferred<unknown>();
    const t = await open({ check_for_updates: () => gate.promise });
    await t.user.click(screen.getByRole('button', { name: 'Buscar Atualizações' }));
    const busy = screen.getByRole('button', { name: 'Verificando...' }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    await act(async () => gate.resolve(info()));
    expect(await screen.findByRole('button', { name: 'Buscar Atualizações' })).toBeTruthy();
  });

  it('a newer version: the offer, its notes as plain text, the dot on the tab, and install', async () => {
    const notes = '<b>Correções</b>\n  - menos memória';
    const gate = deferred<string>();
    const t = await open({
      check_for_updates: info({
        latest_version: '0.5.0',
        has_update: true,
        release_notes: notes,
        download_url: 'https://u/n.dmg',
      }),
      install_update: () => gate.promise,
    });
    await t.user.click(screen.getByRole('button', { name: 'Buscar Atualizações' }));
    expect(await screen.findByText('Nova versão disponível!')).toBeTruthy();
    expect(screen.getByText('v0.5.0')).toBeTruthy();
    const box = screen.getByText('Novidades da versão v0.5.0:').parentElement!;
    expect(box.querySelector('b')).toBeNull();
    expect(box.textContent).toContain(notes);
    expect(t.calls('download_update_silent')).toEqual([{ downloadUrl: 'https://u/n.dmg' }]);

    await t.user.click(screen.getByRole('button', { name: 'Atualizar e Reiniciar Agora' }));
    expect(t.calls('install_update')).toEqual([{ downloadUrl: 'https://u/n.dmg' }]);
    const installing = screen.getByRole('button', { name: 'Baixando e Instalando...' }) as HTMLButtonElement;
    expect(installing.disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Buscar Atualizações' }) as HTMLButtonElement).disabled).toBe(true);
    gate.resolve('ok');
    await act(() => t.asked.installUpdate.mock.results[0].value);
    // After a success it stays busy: the installer is open.
    expect((screen.getByRole('button', { name: 'Baixando e Instalando...' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('a failed install shows the native message and makes the button usable again', async () => {
    const t = await open({
      check_for_updates: info({ latest_version: '0.5.0', has_update: true, download_url: 'https://u/n.dmg' }),
      install_update: { reject: 'Assinatura inválida' },
    });
    await t.user.click(screen.getByRole('button', { name: 'Buscar Atualizações' }));
    await t.user.click(await screen.findByRole('button', { name: 'Atualizar e Reiniciar Agora' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Assinatura inválida');
    expect((screen.getByRole('button', { name: 'Atualizar e Reiniciar Agora' }) as HTMLButtonElement).disabled).toBe(
      false,
    );
  });

  it('a failed install without a message shows the fixed text', async () => {
    const t = await open({
      check_for_updates: info({ latest_version: '0.5.0', has_update: true, download_url: 'https://u/n.dmg' }),
      install_update: { reject: {} },
    });
    await t.user.click(screen.getByRole('button', { name: 'Buscar Atualizações' }));
    await t.user.click(await screen.findByRole('button', { name: 'Atualizar e Reiniciar Agora' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Falha ao baixar/iniciar o instalador.');
  });

  it('a failed check shows the error line and no verdict', async () => {
    const t = await open({ check_for_updates: { reject: 'sem rede' } });
    await t.user.click(screen.getByRole('button', { name: 'Buscar Atualizações' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Não foi possível verificar atualizações no momento.');
    expect(screen.queryByText('Atualizado')).toBeNull();
  });

  it('an update without a download address offers the page instead', async () => {
    const t = await open({ check_for_updates: info({ latest_version: '0.5.0', has_update: true }) });
    await t.user.click(screen.getByRole('button', { name: 'Buscar Atualizações' }));
    const link = await screen.findByRole('link', { name: 'Baixar na página de downloads' });
    expect(link.getAttribute('href')).toBe('https://updates.example/page');
    expect(link.getAttribute('target')).toBe('_blank');
    expect(screen.queryByRole('button', { name: 'Atualizar e Reiniciar Agora' })).toBeNull();
  });
});

describe('the tab list', () => {
  const selected = () => screen.getAllByRole('tab').filter((el) => el.getAttribute('aria-selected') === 'true');

  it.each([
    ['{ArrowDown}', 'Ambientes'],
    ['{ArrowRight}', 'Ambientes'],
    ['{ArrowUp}', 'Atualizações'],
    ['{ArrowLeft}', 'Atualizações'],
    ['{End}', 'Atualizações'],
    ['{ArrowDown}{ArrowDown}{Home}', 'Aparência'],
    ['{ArrowLeft}{ArrowRight}', 'Aparência'],
    ['{ArrowDown}{ArrowRight}{ArrowUp}', 'Ambientes'],
  ])('from "Aparência", %s selects and focuses "%s", the one tab in the Tab order', async (keys, name) => {
    const t = await openWindow();
    await until(() => expect(document.activeElement).toBe(tab('Aparência')));
    await t.user.keyboard(keys);
    expect(selected()).toEqual([tab(name)]);
    expect(document.activeElement).toBe(tab(name));
    expect(screen.getAllByRole('tab').filter((el) => el.tabIndex === 0)).toEqual([tab(name)]);
    expect(screen.getByRole('tabpanel', { name })).toBeTruthy();
  });

  it.each([
    ['{ArrowDown}', 'Ambientes'],
    // A tab of static text only.
    ['{End}{ArrowUp}', 'Segurança'],
  ])('after %s, Tab leaves the list from "%s" for its panel and Shift+Tab comes back', async (keys, name) => {
    const t = await openWindow();
    await t.user.keyboard(keys);
    await t.user.tab();
    expect(screen.getByRole('tabpanel', { name }).contains(document.activeElement)).toBe(true);
    await t.user.tab({ shift: true });
    expect(document.activeElement).toBe(tab(name));
    await t.user.tab({ shift: true });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Fechar' }));
  });

  it('the window shown again puts the focus back on the selected tab', async () => {
    const t = await openWindow();
    await t.user.click(tab('Segurança'));
    await t.user.tab({ shift: true });
    expect(document.activeElement).not.toBe(tab('Segurança'));
    await t.emit('settings-opened');
    expect(document.activeElement).toBe(tab('Segurança'));
  });
});

describe('closing', () => {
  it('the close button hides the window', async () => {
    const t = await openWindow();
    await t.user.click(screen.getByRole('button', { name: 'Fechar' }));
    await until(() => expect(t.calls('close_settings_window')).toEqual([{}]));
  });
});

describe('the overlay form (outside the shell)', () => {
  it('shows nothing while closed, ignores the dimmed layer, closes by its button and reads the displays at each opening', async () => {
    const page = await loadPage();
    await act(() => page.useDockStore.getState().fetchWorkspaces());
    const { SettingsPanel } = await import('../../src/settings/SettingsPanel');
    const onClose = vi.fn();
    const list = vi.spyOn(page.nativeApi, 'listMonitors');
    const user = userEvent.setup({ delay: null });
    const view = render(<SettingsPanel isOpen={false} onClose={onClose} />);
    expect(view.container.innerHTML).toBe('');
    expect(list).not.toHaveBeenCalled();

    view.rerender(<SettingsPanel isOpen onClose={onClose} />);
    const dialog = screen.getByRole('dialog', { name: 'Ajustes do Norvix Dock' });
    await user.click(dialog.parentElement!);
    expect(onClose).not.toHaveBeenCalled();
    await user.click(tab('Widgets'));
    await user.click(screen.getByRole('button', { name: 'Fechar' }));
    expect(onClose).toHaveBeenCalledTimes(1);

    view.rerender(<SettingsPanel isOpen={false} onClose={onClose} />);
    view.rerender(<SettingsPanel isOpen onClose={onClose} />);
    // The tab is kept while the panel stays mounted.
    expect(tab('Widgets').getAttribute('aria-selected')).toBe('true');
    expect(list).toHaveBeenCalledTimes(2);
  });
});
