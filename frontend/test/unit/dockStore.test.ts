import { beforeEach, describe, expect, it, vi } from 'vitest';
import { sampleWorkspaces } from '../../src/native/sampleData';
import { DEFAULT_GITHUB_USERNAME, DEFAULT_SHORTCUTS } from '../../src/rules/settings';
import type { DockState } from '../../src/stores/dockStore';
import type { Workspace } from '../../src/types';
import { deferred, fakeIpc, loadPage } from './helpers';

const ws = (id: string, extra: Partial<Workspace> = {}): Workspace => ({
  id,
  name: id,
  color: '#111111',
  pinned_apps: [],
  widgets: [],
  ...extra,
});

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

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
});

async function loaded(answers: Record<string, unknown> = {}) {
  const ipc = fakeIpc({ get_workspaces: [ws('native-a'), ws('native-b')], ...answers });
  const page = await loadPage(ipc);
  // The store sends a save as the action runs, without waiting: the calls at any moment are all
  // the saves asked until then, so a check that none was asked cannot pass by looking too early.
  const save = vi.spyOn(page.nativeApi, 'saveConfig');
  return {
    ipc,
    ...page,
    saves: () => save.mock.calls.map(([config]) => config as unknown as Record<string, unknown>),
  };
}

describe('fetchWorkspaces', () => {
  it.each([
    {
      name: 'empty and zero values fall back',
      config: {
        theme: '',
        auto_hide: null,
        bar_position: null,
        icon_size: 0,
        autostart: null,
        github_username: '',
        weather_city: null,
        pomodoro_minutes: 0,
        shortcuts: null,
        workspaces: [ws('w1')],
      },
      expected: {
        theme: 'glass',
        barPosition: 'bottom',
        autoHide: false,
        iconSize: 48,
        autostart: false,
        githubUsername: DEFAULT_GITHUB_USERNAME,
        weatherCity: 'São Paulo',
        pomodoroMinutes: 25,
        shortcuts: { ...DEFAULT_SHORTCUTS },
        activeWorkspaceId: 'w1',
      },
    },
    {
      name: 'given values are kept and shortcuts overlay the defaults',
      config: {
        theme: 'neon',
        auto_hide: true,
        bar_position: 'top',
        icon_size: 64,
        autostart: true,
        github_username: 'ana',
        weather_city: 'Recife',
        pomodoro_minutes: 50,
        shortcuts: { settings: 'Ctrl+Alt+1' },
        workspaces: [ws('w2'), ws('w3')],
      },
      expected: {
        theme: 'neon',
        barPosition: 'top',
        autoHide: true,
        iconSize: 64,
        autostart: true,
        githubUsername: 'ana',
        weatherCity: 'Recife',
        pomodoroMinutes: 50,
        shortcuts: { ...DEFAULT_SHORTCUTS, settings: 'Ctrl+Alt+1' },
        activeWorkspaceId: 'w2',
      },
    },
    {
      name: 'no workspaces in the settings take those of get_workspaces',
      config: { theme: 'dark', auto_hide: false, bar_position: 'bottom', workspaces: [] },
      expected: { theme: 'dark', workspaces: [ws('native-a'), ws('native-b')], activeWorkspaceId: 'native-a' },
    },
  ])('$name', async ({ config, expected }) => {
    const { ipc, useDockStore } = await loaded({ load_config: config });
    useDockStore.setState({ activeWorkspaceId: 'whatever' });
    await useDockStore.getState().fetchWorkspaces();
    expect(useDockStore.getState()).toMatchObject({ ...expected, isLoading: false });
    expect(ipc.calls.map((c) => c.cmd)).toEqual(['load_config', 'get_workspaces']);
  });

  it('on an unusable reply keeps the other settings and still ends loading', async () => {
    const { useDockStore } = await loaded({ load_config: null });
    useDockStore.setState({ theme: 'neon' });
    await useDockStore.getState().fetchWorkspaces();
    expect(useDockStore.getState()).toMatchObject({
      theme: 'neon',
      workspaces: [ws('native-a'), ws('native-b')],
      activeWorkspaceId: 'native-a',
      isLoading: false,
    });
    expect(console.error).toHaveBeenCalledWith('Erro ao carregar configurações:', expect.any(TypeError));
  });

  it('an empty list makes "work" active', async () => {
    const { useDockStore } = await loaded({
      load_config: { theme: 'glass', auto_hide: false, bar_position: 'bottom', workspaces: [] },
      get_workspaces: [],
    });
    await useDockStore.getState().fetchWorkspaces();
    expect(useDockStore.getState()).toMatchObject({ workspaces: [], activeWorkspaceId: 'work', isLoading: false });
  });

  it('outside the shell ignores stored settings without workspaces', async () => {
    localStorage.setItem(
      'norvix_dock_config',
      JSON.stringify({ theme: 'neon', auto_hide: true, bar_position: 'top', workspaces: [] }),
    );
    const { useDockStore } = await loadPage();
    await useDockStore.getState().fetchWorkspaces();
    expect(useDockStore.getState()).toMatchObject({
      theme: 'glass',
      autoHide: false,
      barPosition: 'bottom',
      workspaces: sampleWorkspaces(),
    });
  });
});

describe('names a newer build wrote', () => {
  const hologram = { id: 'h1', widget_type: 'hologram', size: 'huge', title: 'Holograma' };
  const config = {
    theme: 'aurora',
    auto_hide: false,
    bar_position: 'left',
    workspaces: [
      {
        id: 'w1',
        name: 'w1',
        color: '#111111',
        pinned_apps: [],
        widgets: [{ id: 'c1', widget_type: 'clock', size: 'tile', title: 'Relógio' }, hologram],
      },
      ws('w2'),
    ],
  };

  it.each([
    ['toggleAutoHide', (s: DockState) => s.toggleAutoHide()],
    ['setIconSize', (s: DockState) => s.setIconSize(36)],
    ['toggleWidget', (s: DockState) => s.toggleWidget('clock', 'Relógio')],
    ['removeAppFromWorkspace', (s: DockState) => s.removeAppFromWorkspace('none')],
  ])('are kept in the state and written back unchanged by %s', async (_action, edit) => {
    const { useDockStore, saves } = await loaded({ load_config: structuredClone(config) });
    await useDockStore.getState().fetchWorkspaces();
    expect(useDockStore.getState()).toMatchObject({ theme: 'aurora', barPosition: 'left' });
    edit(useDockStore.getState());
    const [saved] = saves();
    expect(saved).toMatchObject({ theme: 'aurora', bar_position: 'left' });
    const widgets = (saved.workspaces as Workspace[])[0].widgets;
    expect(widgets).toContainEqual(hologram);
  });

  it('are replaced only by a name the user picks', async () => {
    const { useDockStore, saves } = await loaded({ load_config: structuredClone(config) });
    await useDockStore.getState().fetchWorkspaces();
    useDockStore.getState().setTheme('dark');
    useDockStore.getState().setBarPosition('top');
    const last = saves().at(-1);
    expect(last).toMatchObject({ theme: 'dark', bar_position: 'top' });
  });

  it('outside the shell, stored settings keep them too', async () => {
    localStorage.setItem('norvix_dock_config', JSON.stringify(config));
    const { useDockStore } = await loadPage();
    await useDockStore.getState().fetchWorkspaces();
    useDockStore.getState().toggleAutoHide();
    await vi.waitFor(() =>
      expect(JSON.parse(localStorage.getItem('norvix_dock_config')!)).toMatchObject({ auto_hide: true }),
    );
    const stored = JSON.parse(localStorage.getItem('norvix_dock_config')!);
    expect(stored).toMatchObject({ theme: 'aurora', bar_position: 'left', auto_hide: true });
    expect(stored.workspaces[0].widgets).toContainEqual(hologram);
  });
});

describe('fetchWorkspaces replies out of order', () => {
  it.each([
    ['an older load answering last', ['load', 'load'], [1, 0], 72],
    ['a load outdated by an edit made after it began (a dragged slider)', ['load', 'edit'], [0], 60],
  ])('%s is not applied', async (_name, steps, answerOrder, expected) => {
    const replies = [deferred<unknown>(), deferred<unknown>()];
    let n = 0;
    const { useDockStore, saves } = await loaded({ load_config: () => replies[n++].promise });
    const pending: Promise<void>[] = [];
    for (const step of steps) {
      if (step === 'load') pending.push(useDockStore.getState().fetchWorkspaces());
      else useDockStore.getState().setIconSize(60);
    }
    const sizes = [40, 72];
    // Each load runs to its end before the next answer: the i-th answer is the i-th load's.
    for (const i of answerOrder) {
      replies[i].resolve({ theme: 'glass', icon_size: sizes[i], workspaces: [ws('w1')] });
      await pending[i];
    }
    await Promise.all(pending);
    expect(useDockStore.getState().iconSize).toBe(expected);
    // A later edit saves what the user chose, not a value read before it.
    useDockStore.getState().setTheme('neon');
    expect(saves().at(-1)).toMatchObject({ theme: 'neon', icon_size: expected });
  });
});

describe('saving the settings', () => {
  it('sends exactly the ten saved keys in order, never the two the page does not own', async () => {
    const { useDockStore, saves } = await loaded();
    useDockStore.setState({ workspaces: [ws('work')] });
    useDockStore.getState().setTheme('dark');
    const [config] = saves();
    expect(Object.keys(config)).toEqual(SAVED_KEYS);
    expect(config).toMatchObject({
      theme: 'dark',
      bar_position: 'bottom',
      icon_size: 48,
      github_username: DEFAULT_GITHUB_USERNAME,
    });
    expect(config).not.toHaveProperty('pause_in_fullscreen');
    expect(config).not.toHaveProperty('auto_update_on_restart');
  });

  it.each([
    ['setTheme', ['neon'], { theme: 'neon' }, { theme: 'neon' }],
    ['setIconSize', [56], { iconSize: 56 }, { icon_size: 56 }],
    ['toggleAutoHide', [], { autoHide: true }, { auto_hide: true }],
    ['setGithubUsername', ['ana'], { githubUsername: 'ana' }, { github_username: 'ana' }],
    ['setWeatherCity', ['Natal'], { weatherCity: 'Natal' }, { weather_city: 'Natal' }],
    ['setPomodoroMinutes', [45], { pomodoroMinutes: 45 }, { pomodoro_minutes: 45 }],
    ['setBarPosition', ['top'], { barPosition: 'top' }, { bar_position: 'top' }],
  ] as const)('%s sets the state, then saves', async (action, args, state, saved) => {
    const { useDockStore, saves } = await loaded();
    (useDockStore.getState()[action] as (...a: unknown[]) => void)(...args);
    expect(useDockStore.getState()).toMatchObject(state);
    expect(saves()).toEqual([expect.objectContaining(saved)]);
  });

  it('setBarPosition moves the window with no display index', async () => {
    const { ipc, useDockStore } = await loaded();
    useDockStore.getState().setBarPosition('top');
    await vi.waitFor(() => expect(ipc.calls.some((c) => c.cmd === 'position_dock_window')).toBe(true));
    expect(ipc.calls.find((c) => c.cmd === 'position_dock_window')?.args).toEqual({
      position: 'top',
      monitorIndex: null,
    });
  });

  it('setShortcuts and resetShortcuts save the whole set; reset gives a fresh copy', async () => {
    const { useDockStore, saves } = await loaded();
    const custom = { ...DEFAULT_SHORTCUTS, quick_paste: 'Ctrl+Shift+V' };
    useDockStore.getState().setShortcuts(custom);
    useDockStore.getState().resetShortcuts();
    const reset = useDockStore.getState().shortcuts;
    expect(reset).toEqual(DEFAULT_SHORTCUTS);
    expect(reset).not.toBe(DEFAULT_SHORTCUTS);
    expect(saves().map((c) => c.shortcuts)).toEqual([custom, DEFAULT_SHORTCUTS]);
  });

  it('toggleAutostart waits for the native switch before showing it and saving', async () => {
    const gate = deferred<null>();
    const { ipc, useDockStore, saves } = await loaded({ set_autostart: () => gate.promise });
    const run = useDockStore.getState().toggleAutostart();
    // Held at the native switch from here on: nothing shown or saved yet.
    await vi.waitFor(() => expect(ipc.calls.some((c) => c.cmd === 'set_autostart')).toBe(true));
    expect(useDockStore.getState().autostart).toBe(false);
    expect(ipc.calls.find((c) => c.cmd === 'set_autostart')?.args).toEqual({ enable: true });
    expect(saves()).toEqual([]);
    gate.resolve(null);
    await run;
    expect(useDockStore.getState().autostart).toBe(true);
    expect(saves()).toEqual([expect.objectContaining({ autostart: true })]);
  });

  it('a refused start at login keeps the switch, saves nothing and passes the message on', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { useDockStore, saves } = await loaded({
      set_autostart: { reject: 'Falha ao gravar LaunchAgent no macOS: Permission denied (os error 13)' },
    });
    await expect(useDockStore.getState().toggleAutostart()).rejects.toBe(
      'Falha ao gravar LaunchAgent no macOS: Permission denied (os error 13)',
    );
    expect(useDockStore.getState().autostart).toBe(false);
    expect(saves()).toEqual([]);
  });

  it.each([
    ['a whole number', 45, 45],
    ['a long cycle typed by hand', 120, 120],
    ['zero', 0, 25],
    ['a fraction rounds', 24.6, 25],
    ['a fraction rounding to 1', 0.5, 1],
    ['a fraction rounding to 0', 0.4, 25],
    ['a negative number', -5, 25],
    ['not a number', Number.NaN, 25],
    ['text', 'abc' as unknown as number, 25],
    ['beyond the record', 2 ** 32, 25],
  ])('setPomodoroMinutes stores whole minutes: %s', async (_label, given, stored) => {
    const { useDockStore, saves } = await loaded();
    useDockStore.getState().setPomodoroMinutes(given);
    expect(useDockStore.getState().pomodoroMinutes).toBe(stored);
    expect(saves().map((c) => c.pomodoro_minutes)).toEqual([stored]);
  });

  it('setIconSize always sends a number', async () => {
    const { useDockStore, saves } = await loaded();
    useDockStore.getState().setIconSize('36' as unknown as number);
    expect(useDockStore.getState().iconSize).toBe(36);
    expect(saves().map((c) => c.icon_size)).toEqual([36]);
  });

  it('saves go out in the order of the actions, each with the whole record of its moment', async () => {
    const { useDockStore, saves } = await loaded();
    const s = useDockStore.getState();
    s.setTheme('dark');
    s.setIconSize(40);
    s.toggleAutoHide();
    expect(saves().map((c) => [c.theme, c.icon_size, c.auto_hide])).toEqual([
      ['dark', 48, false],
      ['dark', 40, false],
      ['dark', 40, true],
    ]);
  });
});

describe('editing the active workspace', () => {
  const start = () => [
    ws('work', {
      pinned_apps: ['a', 'b', 'c'].map((id) => ({
        id,
        name: id,
        exec_path: `${id}.exe`,
        icon_name: 'Globe',
        is_running: false,
      })),
      widgets: [
        { id: 'c1', widget_type: 'clock', size: 'tile', title: 'Relógio' },
        { id: 'c2', widget_type: 'clock', size: 'tile', title: 'Relógio' },
      ],
    }),
    ws('other'),
  ];

  async function withWorkspaces(active = 'work') {
    const page = await loaded();
    page.useDockStore.setState({ workspaces: start(), activeWorkspaceId: active });
    const active_ = () => page.useDockStore.getState().workspaces.find((w) => w.id === active)!;
    return { ...page, active: active_ };
  }

  it('addAppToWorkspace appends a new app and falls back to the Layers icon', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1700000000000);
    const { useDockStore, active, saves } = await withWorkspaces();
    const other = useDockStore.getState().workspaces[1];
    useDockStore.getState().addAppToWorkspace({ name: 'Foo', exec_path: '/Applications/Foo.app', icon_name: '' });
    expect(active().pinned_apps.at(-1)).toEqual({
      id: 'app-1700000000000',
      name: 'Foo',
      exec_path: '/Applications/Foo.app',
      icon_name: 'Layers',
      is_running: false,
    });
    expect(useDockStore.getState().workspaces[1]).toBe(other);
    expect(saves()[0].workspaces).toBe(useDockStore.getState().workspaces);
  });

  it('removeAppFromWorkspace and togglePinApp change only that app', async () => {
    const { useDockStore, active } = await withWorkspaces();
    useDockStore.getState().togglePinApp('b');
    expect(active().pinned_apps.map((a) => a.is_running)).toEqual([false, true, false]);
    useDockStore.getState().removeAppFromWorkspace('a');
    expect(active().pinned_apps.map((a) => a.id)).toEqual(['b', 'c']);
  });

  it('toggleWidget removes every widget of a present type and adds a missing one with its size', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(42);
    const { useDockStore, active } = await withWorkspaces();
    useDockStore.getState().toggleWidget('clock', 'Relógio');
    expect(active().widgets).toEqual([]);
    useDockStore.getState().toggleWidget('weather', 'Clima');
    useDockStore.getState().toggleWidget('pomodoro', 'Pomodoro');
    expect(active().widgets).toEqual([
      { id: 'widget-weather-42', widget_type: 'weather', size: 'wide', title: 'Clima' },
      { id: 'widget-pomodoro-42', widget_type: 'pomodoro', size: 'tile', title: 'Pomodoro' },
    ]);
  });

  it.each([
    [0, 2, ['b', 'c', 'a']],
    [2, 0, ['c', 'a', 'b']],
    [0, 10, ['b', 'c', 'a']],
    [-1, 0, ['c', 'a', 'b']],
    [5, 0, ['a', 'b', 'c']],
  ])('reorderApps(%i, %i) gives %j', async (from, to, order) => {
    const { useDockStore, active } = await withWorkspaces();
    useDockStore.getState().reorderApps(from, to);
    expect(active().pinned_apps.map((a) => a.id)).toEqual(order);
  });

  it('with no matching active workspace changes nothing but still saves', async () => {
    const { useDockStore, saves } = await withWorkspaces('gone');
    const before = useDockStore.getState().workspaces;
    useDockStore.getState().toggleWidget('clock', 'Relógio');
    expect(useDockStore.getState().workspaces).toBe(before);
    expect(saves()).toHaveLength(1);
  });
});

describe('readings, windows and updates', () => {
  it('updateMetrics skips the reading while a full-screen app is in front', async () => {
    const metrics = { cpu_usage: 10, memory_used_mb: 1, memory_total_mb: 2, memory_percentage: 50 };
    const { ipc, useReadingsStore } = await loaded({ check_fullscreen_app: true, get_system_metrics: metrics });
    await useReadingsStore.getState().updateMetrics();
    expect(useReadingsStore.getState().metrics).toBeNull();
    ipc.answers.check_fullscreen_app = false;
    await useReadingsStore.getState().updateMetrics();
    expect(useReadingsStore.getState().metrics).toEqual(metrics);
  });

  it('closeWindow refreshes the open windows; launchApp logs a refusal', async () => {
    const windows = [{ id: 7, title: 'X', process_name: 'x', is_minimized: false }];
    const { ipc, useDockStore, useReadingsStore } = await loaded({
      list_open_windows: windows,
      launch_app: { reject: 'Caracteres ilegais detectados no comando' },
    });
    await useDockStore.getState().closeWindow(7);
    expect(ipc.calls.map((c) => c.cmd)).toEqual(['close_window', 'list_open_windows']);
    expect(useReadingsStore.getState().openWindows).toEqual(windows);
    await useDockStore.getState().launchApp('a;b');
    expect(console.error).toHaveBeenCalledWith('Erro ao abrir app:', 'Caracteres ilegais detectados no comando');
  });

  it('an unchanged window list keeps the stored one, so the bar does not render again', async () => {
    const windows = [{ id: 7, title: 'X', process_name: 'x', is_minimized: false }];
    const { ipc, useReadingsStore } = await loaded({ list_open_windows: windows });
    await useReadingsStore.getState().fetchOpenWindows();
    const first = useReadingsStore.getState().openWindows;
    ipc.answers.list_open_windows = windows.map((w) => ({ ...w }));
    await useReadingsStore.getState().fetchOpenWindows();
    expect(useReadingsStore.getState().openWindows).toBe(first);
    ipc.answers.list_open_windows = [{ ...windows[0], title: 'Y' }];
    await useReadingsStore.getState().fetchOpenWindows();
    expect(useReadingsStore.getState().openWindows).toEqual([{ ...windows[0], title: 'Y' }]);
  });

  it('an offered download starts silently and marks the update downloaded', async () => {
    const info = {
      current_version: '0.4.0',
      latest_version: '0.5.0',
      has_update: true,
      release_notes: '',
      download_url: 'https://u/n.dmg',
      page_url: '',
      auto_update_enabled: true,
    };
    const { ipc, useUpdateStore } = await loaded({ check_for_updates: info, download_update_silent: '/tmp/n.dmg' });
    const run = useUpdateStore.getState().checkForUpdates();
    expect(useUpdateStore.getState().isCheckingUpdate).toBe(true);
    expect(await run).toEqual(info);
    expect(useUpdateStore.getState()).toMatchObject({ updateInfo: info, isCheckingUpdate: false });
    await vi.waitFor(() => expect(useUpdateStore.getState().isUpdateDownloaded).toBe(true));
    expect(ipc.calls.find((c) => c.cmd === 'download_update_silent')?.args).toEqual({ downloadUrl: 'https://u/n.dmg' });
  });

  it.each([
    { name: 'no update', info: { has_update: false, download_url: 'https://u/n.dmg' } },
    { name: 'empty address', info: { has_update: true, download_url: '' } },
    { name: 'no address', info: { has_update: true, download_url: null } },
  ])('no download with $name', async ({ info }) => {
    const { nativeApi, useUpdateStore } = await loaded({ check_for_updates: info });
    // A download is asked before the check's promise settles: none asked by then, none at all.
    const download = vi.spyOn(nativeApi, 'downloadUpdateSilent');
    await useUpdateStore.getState().checkForUpdates();
    expect(download).not.toHaveBeenCalled();
  });

  it('a failed silent download only logs; a failed check keeps the last answer', async () => {
    const info = { has_update: true, download_url: 'https://u/n.dmg' };
    const { ipc, useUpdateStore } = await loaded({
      check_for_updates: info,
      download_update_silent: { reject: 'assinatura inválida' },
    });
    await useUpdateStore.getState().checkForUpdates();
    await vi.waitFor(() =>
      expect(console.warn).toHaveBeenCalledWith('[AutoUpdater] Falha no download silencioso:', 'assinatura inválida'),
    );
    expect(useUpdateStore.getState().isUpdateDownloaded).toBe(false);

    ipc.answers.check_for_updates = { reject: 'sem rede' };
    expect(await useUpdateStore.getState().checkForUpdates()).toBeNull();
    expect(useUpdateStore.getState()).toMatchObject({ updateInfo: info, isCheckingUpdate: false });
    expect(console.error).toHaveBeenCalledWith('Erro na checagem de atualizações:', new Error('sem rede'));
  });
});

describe('fetchWorkspaces keeping the workspace on screen', () => {
  // [case, reloaded ids, kept id, active after, answer fails]
  it.each<[string, string[], string | undefined, string, boolean]>([
    ['a kept id still listed stays active', ['w1', 'w2'], 'w2', 'w2', false],
    ['a kept id no longer listed gives the first', ['w1', 'w3'], 'w2', 'w1', false],
    ['no kept id gives the first', ['w1', 'w2'], undefined, 'w1', false],
    ['after a failed load the kept id still stays', ['w1', 'w2'], 'w2', 'w2', true],
  ])('%s', async (_name, ids, keep, expected, fails) => {
    const workspaces = ids.map((id) => ws(id));
    const { useDockStore } = await loaded({
      load_config: fails ? { reject: 'x' } : { theme: 'glass', workspaces },
      get_workspaces: workspaces,
    });
    const writes: string[] = [];
    useDockStore.subscribe((s) => writes.push(s.activeWorkspaceId));
    await useDockStore.getState().fetchWorkspaces(keep);
    // One write: the first workspace is never shown on the way.
    expect(writes).toEqual([expected]);
  });
});
