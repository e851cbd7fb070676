import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ClipItem } from '../../src/types';
import { deferred, stubClipboard, until } from './helpers';
import { TWO_WORKSPACES, barShown, config, dockAnswers, mountDock, quietConsole } from './dockHarness';

vi.mock('../../src/overlays/CommandPalette', async () => ({
  CommandPalette: (await import('./dockMocks')).CommandPalette,
}));
vi.mock('../../src/overlays/QuickPaste', async () => ({ QuickPaste: (await import('./dockMocks')).QuickPaste }));
vi.mock('../../src/settings/SettingsPanel', async () => ({
  SettingsPanel: (await import('./dockMocks')).SettingsPanel,
}));
vi.mock('../../src/widgets/registry', async () => ({ widgetFor: (await import('./dockMocks')).widgetFor }));

// Each case loads a fresh copy of the page; on a busy machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  localStorage.clear();
  quietConsole();
});

const palette = () => screen.queryByRole('dialog', { name: 'Paleta de comandos' });
const quickPaste = () => screen.queryByRole('dialog', { name: 'Colar rápido' });
const settingsOverlay = () => screen.queryByRole('dialog', { name: 'Ajustes' });
const container = () => screen.getByTestId('bar-container');
// The dock window asks for the library once the bar has painted.
const libraryLoaded = (dock: { calls: (cmd: string) => unknown[] }) =>
  waitFor(() => expect(dock.calls('load_clipboard_library')).toHaveLength(1));
const activeDot = () => screen.getAllByRole('button', { pressed: true })[0];

describe('loading', () => {
  it('shows only a loading box that takes no mouse until the settings are loaded', async () => {
    const load = deferred<unknown>();
    const dock = await mountDock(dockAnswers({ load_config: () => load.promise }));
    const box = await screen.findByRole('status');
    expect(box).toHaveProperty('textContent', 'Carregando Norvix Dock...');
    expect(box.parentElement?.className).toContain('pointer-events-none');
    expect(screen.queryByTestId('dock-bar')).toBeNull();
    // The bar's timers start only after loading.
    expect(dock.calls('list_open_windows')).toHaveLength(0);
    await act(async () => load.resolve(config()));
    await barShown();
    expect(screen.queryByText('Carregando Norvix Dock...')).toBeNull();
    await waitFor(() => expect(dock.calls('list_open_windows')).toHaveLength(1));
  });

  it('an empty workspace list renders no bar, and the accelerators still work', async () => {
    await mountDock(dockAnswers({ load_config: config({ workspaces: [] }), get_workspaces: [] }));
    await waitFor(() => expect(screen.queryByText('Carregando Norvix Dock...')).toBeNull());
    expect(screen.queryByTestId('dock-bar')).toBeNull();
    await userEvent.setup().keyboard('{Alt>}[Space]{/Alt}');
    expect(palette()).not.toBeNull();
  });
});

describe('key handler', () => {
  // [case, settings accelerators, keys, what happens]
  type Outcome = {
    palette?: boolean;
    quickPaste?: boolean;
    active?: string;
    commands?: string[];
    shown?: boolean;
  };
  const CASES: Array<[string, Record<string, unknown>, string, Outcome]> = [
    ['Ctrl+Alt+V opens quick paste', {}, '{Control>}{Alt>}v{/Alt}{/Control}', { quickPaste: true, palette: false }],
    ['Ctrl+Alt+V twice closes it again', {}, '{Control>}{Alt>}vv{/Alt}{/Control}', { quickPaste: false }],
    ['Ctrl+Alt+P opens the palette', {}, '{Control>}{Alt>}p{/Alt}{/Control}', { palette: true, quickPaste: false }],
    ['the palette closes quick paste', {}, '{Control>}{Alt>}vp{/Alt}{/Control}', { palette: true, quickPaste: false }],
    ['quick paste closes the palette', {}, '{Control>}{Alt>}pv{/Alt}{/Control}', { palette: false, quickPaste: true }],
    [
      'Ctrl+Alt+L opens the library window',
      {},
      '{Control>}{Alt>}l{/Alt}{/Control}',
      { commands: ['open_clipboard_library_window'] },
    ],
    [
      'Ctrl+Alt+S opens the settings window',
      {},
      '{Control>}{Alt>}s{/Alt}{/Control}',
      { commands: ['open_settings_window'] },
    ],
    ['Ctrl+Alt+2 shows the second workspace', {}, '{Control>}{Alt>}2{/Alt}{/Control}', { active: 'personal' }],
    ['Ctrl+Alt+1 shows the first workspace', {}, '{Control>}{Alt>}21{/Alt}{/Control}', { active: 'work' }],
    ['Ctrl+Alt+3 is out of range', {}, '{Control>}{Alt>}3{/Alt}{/Control}', { active: 'work' }],
    ['Ctrl+Alt+0 is out of range', {}, '{Control>}{Alt>}20{/Alt}{/Control}', { active: 'personal' }],
    [
      'Ctrl+Alt+Shift+2 still switches',
      {},
      '{Control>}{Alt>}{Shift>}2{/Shift}{/Alt}{/Control}',
      { active: 'personal' },
    ],
    [
      'a settings accelerator on Ctrl+Alt+1 opens the settings and does not switch',
      { settings: 'Ctrl+Alt+1' },
      '{Control>}{Alt>}2{/Alt}{/Control}{Control>}{Alt>}1{/Alt}{/Control}',
      { active: 'personal', commands: ['open_settings_window'] },
    ],
    ['Alt+Space toggles the palette', {}, '{Alt>}[Space]{/Alt}', { palette: true }],
    ['Alt+Shift+Space toggles the palette too', {}, '{Alt>}{Shift>}[Space]{/Shift}{/Alt}', { palette: true }],
    ['Alt+Space twice closes it', {}, '{Alt>}[Space][Space]{/Alt}', { palette: false }],
    [
      'Ctrl+Alt+Space toggles the reveal, not the palette',
      {},
      '{Control>}{Alt>}[Space]{/Alt}{/Control}',
      { palette: false, shown: true },
    ],
    [
      'a changed palette accelerator',
      { command_palette: 'Ctrl+Shift+K' },
      '{Control>}{Shift>}k{/Shift}{/Control}',
      { palette: true },
    ],
    [
      'the old palette accelerator then does nothing',
      { command_palette: 'Ctrl+Shift+K' },
      '{Control>}{Alt>}p{/Alt}{/Control}',
      { palette: false },
    ],
    ['plain keys do nothing', {}, 'v2 ', { palette: false, quickPaste: false, active: 'work', commands: [] }],
  ];

  it.each(CASES)('%s', async (_name, shortcuts, keys, outcome) => {
    const dock = await mountDock(dockAnswers({ load_config: config({ auto_hide: true, shortcuts }) }));
    await barShown();
    // The key handler asks for a window as it handles the key: what it asked by the last key's end
    // is all it asks.
    const opening = {
      open_settings_window: dock.asked.openSettingsWindow,
      open_clipboard_library_window: dock.asked.openClipboardLibraryWindow,
    };
    for (const spy of Object.values(opening)) spy.mockClear();
    await userEvent.setup().keyboard(keys);
    if (outcome.palette !== undefined) expect(palette() !== null).toBe(outcome.palette);
    if (outcome.quickPaste !== undefined) expect(quickPaste() !== null).toBe(outcome.quickPaste);
    if (outcome.active !== undefined) expect(dock.page.useDockStore.getState().activeWorkspaceId).toBe(outcome.active);
    if (outcome.commands !== undefined) {
      const asked = Object.entries(opening)
        .flatMap(([cmd, spy]) => spy.mock.invocationCallOrder.map((order) => ({ order, cmd })))
        .sort((a, b) => a.order - b.order)
        .map((a) => a.cmd);
      expect(asked).toEqual(outcome.commands);
      // And each reached the shell.
      await until(() => expect(dock.calls().filter((c) => c.cmd.startsWith('open_'))).toHaveLength(asked.length));
    }
    if (outcome.shown !== undefined) expect(container().style.opacity).toBe(outcome.shown ? '1' : '0');
  });

  it('prevents the default of the keys it handles only', async () => {
    await mountDock();
    await barShown();
    const press = (init: KeyboardEventInit) => {
      const e = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
      act(() => {
        window.dispatchEvent(e);
      });
      return e.defaultPrevented;
    };
    expect(press({ key: 'v', code: 'KeyV', ctrlKey: true, altKey: true })).toBe(true);
    expect(press({ key: '2', code: 'Digit2', ctrlKey: true, altKey: true })).toBe(true);
    expect(press({ key: '3', code: 'Digit3', ctrlKey: true, altKey: true })).toBe(false);
    expect(press({ key: 'v', code: 'KeyV', ctrlKey: true })).toBe(false);
    expect(press({ key: ' ', code: 'Space', altKey: true })).toBe(true);
  });

  it('a library window that fails to open is logged, not left unhandled', async () => {
    const dock = await mountDock(dockAnswers({ open_clipboard_library_window: { reject: 'sem janela' } }));
    await barShown();
    await userEvent.setup().keyboard('{Control>}{Alt>}l{/Alt}{/Control}');
    await until(() =>
      expect(console.error).toHaveBeenCalledWith('Falha ao abrir a biblioteca de clipboard:', 'sem janela'),
    );
    expect(dock.calls('open_clipboard_library_window')).toHaveLength(1);
  });

  it('outside the shell the settings open as an overlay over the page', async () => {
    await mountDock(undefined, { shell: false });
    await barShown();
    const user = userEvent.setup();
    // The overlay's code loads on first use, so it may take a moment to show.
    await user.keyboard('{Control>}{Alt>}s{/Alt}{/Control}');
    await waitFor(() => expect(settingsOverlay()).not.toBeNull());
    await user.click(screen.getByRole('button', { name: 'fechar ajustes' }));
    expect(settingsOverlay()).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Ajustes do Norvix Dock' }));
    await waitFor(() => expect(settingsOverlay()).not.toBeNull());
  });

  it('outside the shell the settings overlay keeps its state while closed', async () => {
    await mountDock(undefined, { shell: false });
    await barShown();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Ajustes do Norvix Dock' }));
    await waitFor(() => expect(settingsOverlay()).not.toBeNull());
    await user.type(screen.getByRole('textbox', { name: 'campo dos ajustes' }), 'digitado');
    await user.click(screen.getByRole('button', { name: 'fechar ajustes' }));
    expect(settingsOverlay()).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Ajustes do Norvix Dock' }));
    expect(screen.getByRole('textbox', { name: 'campo dos ajustes' })).toHaveProperty('value', 'digitado');
  });

  it('inside the shell the settings button opens the settings window, never the overlay', async () => {
    const dock = await mountDock();
    await barShown();
    await userEvent.setup().click(screen.getByRole('button', { name: 'Ajustes do Norvix Dock' }));
    expect(dock.calls('open_settings_window')).toHaveLength(1);
    expect(settingsOverlay()).toBeNull();
  });
});

describe('adding a picked application', () => {
  it.each([
    ['C:\\Program Files\\Foo\\foo.exe', 'foo'],
    ['/usr/bin/my.exe.tool', 'my.tool'],
    ['C:\\apps\\', 'App'],
  ])('Ctrl+Alt+N with %s pins "%s" with the fallback icon', async (path, name) => {
    const dock = await mountDock(dockAnswers({ select_file: path }));
    await barShown();
    await userEvent.setup().keyboard('{Control>}{Alt>}n{/Alt}{/Control}');
    await waitFor(() => expect(dock.calls('save_config')).toHaveLength(1));
    const saved = (dock.calls('save_config')[0].args as { config: { workspaces: typeof TWO_WORKSPACES } }).config;
    const added = saved.workspaces[0].pinned_apps.at(-1)!;
    expect(added).toMatchObject({ name, exec_path: path, icon_name: 'AppWindow', is_running: false });
    expect(added.id).toMatch(/^app-\d+$/);
    // "AppWindow" is not in the icon map: the bar draws Layers.
    const icon = await screen.findByRole('button', { name });
    expect(icon.querySelector('svg')?.getAttribute('class')).toContain('lucide-layers');
  });

  it('a cancelled chooser adds nothing', async () => {
    const dock = await mountDock(dockAnswers({ select_file: null }));
    await barShown();
    const { saveConfig: save, selectFile: chosen } = dock.asked;
    save.mockClear();
    chosen.mockClear();
    await userEvent.setup().keyboard('{Control>}{Alt>}N{/Alt}{/Control}');
    // Once the chooser's answer has been read, an addition would have been saved at once.
    await until(() => expect(chosen).toHaveBeenCalledTimes(1));
    await act(() => chosen.mock.results[0].value);
    expect(dock.calls('select_file')).toHaveLength(1);
    expect(save).not.toHaveBeenCalled();
  });
});

describe('events', () => {
  it('the quick-paste hotkey reveals the bar, closes the palette and opens quick paste; other payloads are ignored', async () => {
    const dock = await mountDock(dockAnswers({ load_config: config({ auto_hide: true }) }));
    await barShown();
    await userEvent.setup().keyboard('{Alt>}[Space]{/Alt}');
    expect(palette()).not.toBeNull();
    act(() => dock.ipc!.emit('global-hotkey', 'something-else'));
    expect(quickPaste()).toBeNull();
    act(() => dock.ipc!.emit('global-hotkey', 'quick-paste'));
    expect(quickPaste()).not.toBeNull();
    expect(palette()).toBeNull();
    expect(container().style.opacity).toBe('1');
  });

  it('the page event "open-quick-paste" does the same, inside and outside the shell', async () => {
    await mountDock(dockAnswers({ load_config: config({ auto_hide: true }) }), { shell: false });
    await barShown();
    act(() => {
      window.dispatchEvent(new Event('open-quick-paste'));
    });
    expect(quickPaste()).not.toBeNull();
    expect(container().style.opacity).toBe('1');
  });

  it('config-updated reloads and keeps the workspace on screen in the same write', async () => {
    const dock = await mountDock(dockAnswers({ load_config: () => structuredClone(config()) }));
    await barShown();
    await libraryLoaded(dock);
    const { useDockStore } = dock.page;
    act(() => useDockStore.getState().setActiveWorkspace('personal'));
    const seen: string[] = [];
    useDockStore.subscribe((s, prev) => {
      if (s.activeWorkspaceId !== prev.activeWorkspaceId || s.workspaces !== prev.workspaces)
        seen.push(s.activeWorkspaceId);
    });
    const before = dock.calls().length;
    act(() => dock.ipc!.emit('config-updated', { ignored: true }));
    await waitFor(() => expect(seen).toHaveLength(1));
    expect(dock.ipc!.calls.slice(before).map((c) => c.cmd)).toEqual(['load_config', 'get_workspaces']);
    expect(seen).toEqual(['personal']);
    expect(activeDot()).toHaveProperty('title', 'Pessoal (Ctrl+Alt+2)');

    // A reload whose list lacks it falls back to the first workspace.
    dock.ipc!.answers.load_config = config({ workspaces: [TWO_WORKSPACES[0]] });
    act(() => dock.ipc!.emit('config-updated'));
    await waitFor(() => expect(useDockStore.getState().workspaces).toHaveLength(1));
    expect(useDockStore.getState().activeWorkspaceId).toBe('work');
  });

  it('the library is asked for after what the bar needs, once', async () => {
    const dock = await mountDock();
    await barShown();
    await libraryLoaded(dock);
    // The bar's own first requests, the last the mount makes, have gone out too.
    await until(() => expect(dock.calls('check_for_updates')).toHaveLength(1));
    const asked = dock.calls().map((c) => c.cmd);
    expect(asked.filter((cmd) => ['load_config', 'get_workspaces', 'load_clipboard_library'].includes(cmd))).toEqual([
      'load_config',
      'get_workspaces',
      'load_clipboard_library',
    ]);
  });

  it('clipboard-library-updated and a storage change of the library reload it', async () => {
    const dock = await mountDock();
    await barShown();
    await libraryLoaded(dock);
    // A reload asks the layer as the event is handled.
    const load = dock.asked.loadClipboardLibrary;
    load.mockClear();
    act(() => dock.ipc!.emit('clipboard-library-updated'));
    expect(load).toHaveBeenCalledTimes(1);
    // Loads asked within one turn share a reply: the next is asked after this one's.
    await act(() => load.mock.results[0].value);
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key: 'norvix_clipboard_library' }));
      window.dispatchEvent(new StorageEvent('storage', { key: 'norvix_dock_config' }));
    });
    expect(load).toHaveBeenCalledTimes(2);
    await until(() => expect(dock.calls('load_clipboard_library')).toHaveLength(3));
  });

  it('releases every subscription when it goes away', async () => {
    const dock = await mountDock();
    await barShown();
    const events = () => [...dock.ipc!.listeners.values()].map((l) => l.event).sort();
    await until(() =>
      expect(events()).toEqual([
        'clipboard-library-updated',
        'config-updated',
        // The click-through loop and the bar's hover each follow the pointer.
        'cursor-moved',
        'cursor-moved',
        'global-hotkey',
      ]),
    );
    const { cleanup } = await import('@testing-library/react');
    cleanup();
    await until(() => expect(dock.ipc!.listeners.size).toBe(0));
  });
});

describe('snippet expansion', () => {
  const CLIPS: ClipItem[] = [
    {
      id: 'a',
      content: 'Atenciosamente, Ana',
      clip_type: 'text',
      pinned: false,
      timestamp: 'Recente',
      shortcut: ';sig',
    },
    { id: 'b', content: 'sem ponto', clip_type: 'text', pinned: false, timestamp: 'Recente', shortcut: 'mail' },
    // Its content ends with its own shortcut and a space: an expansion must not set off another.
    { id: 'c', content: 'de novo ;loop', clip_type: 'text', pinned: false, timestamp: 'Recente', shortcut: ';loop' },
  ];

  function Field({ kind, marked, seen }: { kind: 'input' | 'textarea'; marked?: boolean; seen: string[] }) {
    const [value, setValue] = useState('');
    const props = {
      'aria-label': 'campo',
      value,
      'data-no-shortcut-expand': marked ? 'true' : undefined,
      onChange: (e: { target: { value: string } }) => {
        seen.push(e.target.value);
        setValue(e.target.value);
      },
    };
    return kind === 'input' ? <input {...props} /> : <textarea {...props} />;
  }

  // [case, field, typed text, final value]
  it.each<[string, 'input' | 'textarea', boolean, string, string]>([
    ['a shortcut and a space expand', 'input', false, 'Oi ;sig ', 'Oi Atenciosamente, Ana '],
    ['in a text area as well', 'textarea', false, 'Oi ;sig ', 'Oi Atenciosamente, Ana '],
    ['no trailing space, no expansion', 'input', false, 'Oi ;sig', 'Oi ;sig'],
    ['a marked field is left alone', 'input', true, 'Oi ;sig ', 'Oi ;sig '],
    ['a shortcut without ";" never expands', 'input', false, 'mail ', 'mail '],
    ['a self-referring clip expands once', 'input', false, 'x ;loop ', 'x de novo ;loop '],
  ])('%s', async (_name, kind, marked, typed, expected) => {
    const seen: string[] = [];
    const dock = await mountDock(dockAnswers({ load_clipboard_library: { clips: CLIPS, collections: [] } }), {
      extra: <Field kind={kind} marked={marked} seen={seen} />,
    });
    await barShown();
    await waitFor(() => expect(dock.page.useClipboardStore.getState().clips).toHaveLength(3));
    let inputs = 0;
    const count = () => inputs++;
    window.addEventListener('input', count);
    const field = screen.getByRole('textbox', { name: 'campo' }) as HTMLInputElement;
    await userEvent.setup().type(field, typed);
    window.removeEventListener('input', count);
    expect(field.value).toBe(expected);
    expect(seen.at(-1)).toBe(expected);
    // One input event per typed character, plus one for an expansion.
    expect(inputs).toBe(typed.length + (expected === typed ? 0 : 1));
  });
});

describe('auto-hide', () => {
  it.each([
    ['bottom', 'translateY(112px)'],
    ['top', 'translateY(-112px)'],
  ])('at the %s edge the hidden bar is shifted off and the strip brings it in', async (position, hidden) => {
    await mountDock(dockAnswers({ load_config: config({ auto_hide: true, bar_position: position }) }));
    await barShown();
    expect(container().style.transform).toBe(hidden);
    expect(container().style.opacity).toBe('0');
    expect(container().className).toContain('dock-hidden');
    const strip = screen.getByTestId('hot-strip');
    expect(strip.style.height).toBe('16px');
    expect(strip.style[position as 'top' | 'bottom']).toBe('0px');

    fireEvent.mouseEnter(strip);
    expect(screen.queryByTestId('hot-strip')).toBeNull();
    expect(container().style.transform).toBe('translateY(0px)');
    expect(container().style.opacity).toBe('1');
    expect(container().className).not.toContain('dock-hidden');

    // It stays until the pointer has entered the bar and left it.
    const bar = screen.getByTestId('dock-bar');
    fireEvent.mouseEnter(bar);
    expect(container().style.opacity).toBe('1');
    fireEvent.mouseLeave(bar);
    expect(container().style.opacity).toBe('0');
    expect(screen.getByTestId('hot-strip')).toBeTruthy();
  });

  it('with auto-hide off the bar is always shown and there is no strip', async () => {
    await mountDock();
    const bar = await barShown();
    fireEvent.mouseEnter(bar);
    fireEvent.mouseLeave(bar);
    expect(container().style.opacity).toBe('1');
    expect(container().style.bottom).toBe('12px');
    expect(container().style.transition).toContain('300ms cubic-bezier(0, 0, 0.2, 1)');
    expect(screen.queryByTestId('hot-strip')).toBeNull();
  });
});

describe('context menu', () => {
  it('a right-click on the bar opens the dock menu 140 px above the pointer, kept inside the window', async () => {
    await mountDock();
    const bar = await barShown();
    fireEvent.contextMenu(bar, { clientX: window.innerWidth - 100, clientY: 500 });
    const menu = screen.getByRole('menu', { name: 'Norvix Dock' });
    expect(menu.style.left).toBe(`${window.innerWidth - 200}px`);
    expect(menu.style.top).toBe('360px');
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((i) => i.textContent),
    ).toEqual(['Adicionar Aplicativo (.exe)...', 'Ajustes do Dock...', 'Gerenciar Ambientes...']);
  });

  it('near the top it opens 10 px below the top', async () => {
    await mountDock();
    fireEvent.contextMenu(await barShown(), { clientX: 300, clientY: 100 });
    const menu = screen.getByRole('menu');
    expect([menu.style.left, menu.style.top]).toEqual(['300px', '10px']);
  });

  it.each([['Ajustes do Dock...'], ['Gerenciar Ambientes...']])(
    '"%s" opens the settings and closes the menu',
    async (item) => {
      const dock = await mountDock();
      fireEvent.contextMenu(await barShown(), { clientX: 300, clientY: 400 });
      await userEvent.setup().click(screen.getByRole('menuitem', { name: item }));
      expect(dock.calls('open_settings_window')).toHaveLength(1);
      expect(screen.queryByRole('menu')).toBeNull();
    },
  );

  it('"Adicionar Aplicativo (.exe)..." closes the menu before the chooser, then pins the pick', async () => {
    const pick = deferred<string | null>();
    const dock = await mountDock(dockAnswers({ select_file: () => pick.promise }));
    fireEvent.contextMenu(await barShown(), { clientX: 300, clientY: 400 });
    await userEvent.setup().click(screen.getByRole('menuitem', { name: 'Adicionar Aplicativo (.exe)...' }));
    expect(screen.queryByRole('menu')).toBeNull();
    await waitFor(() => expect(dock.calls('select_file')).toHaveLength(1));
    await act(async () => pick.resolve('C:\\Games\\jogo.exe'));
    expect(await screen.findByRole('button', { name: 'jogo' })).toBeTruthy();
  });

  // [item, command it sends, what the saved first workspace then holds]
  it.each<[string, string, ((apps: Array<{ id: string; is_running: boolean }>) => void) | null]>([
    ['Abrir aplicativo', 'launch_app', null],
    ['Desafixar da barra', 'save_config', (apps) => expect(apps.find((a) => a.id === 'code')?.is_running).toBe(true)],
    ['Remover deste ambiente', 'save_config', (apps) => expect(apps.map((a) => a.id)).toEqual(['browser', 'terminal'])],
  ])('application menu: "%s"', async (item, cmd, check) => {
    const dock = await mountDock();
    await barShown();
    fireEvent.contextMenu(screen.getByRole('button', { name: 'VS Code' }), { clientX: 300, clientY: 400 });
    const menu = screen.getByRole('menu', { name: 'VS Code' });
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((i) => i.textContent),
    ).toEqual(['Abrir aplicativo', '📋Copiar caminho', 'Desafixar da barra', 'Remover deste ambiente']);
    expect(within(menu).getByRole('separator')).toBeTruthy();
    await userEvent.setup().click(within(menu).getByRole('menuitem', { name: item }));
    expect(screen.queryByRole('menu')).toBeNull();
    await waitFor(() => expect(dock.calls(cmd)).toHaveLength(1));
    const args = dock.calls(cmd)[0].args as { path?: string; config?: { workspaces: typeof TWO_WORKSPACES } };
    if (check) check(args.config!.workspaces[0].pinned_apps);
    else expect(args).toEqual({ path: 'code.exe' });
    // The application stays on the bar after unpinning.
    if (item === 'Desafixar da barra') expect(screen.getByRole('button', { name: 'VS Code' })).toBeTruthy();
  });

  it('"Copiar caminho" writes the path to the clipboard', async () => {
    const { clipboard } = stubClipboard();
    await mountDock();
    await barShown();
    fireEvent.contextMenu(screen.getByRole('button', { name: 'Terminal' }), { clientX: 300, clientY: 400 });
    fireEvent.click(screen.getByRole('menuitem', { name: /Copiar caminho/ }));
    expect(clipboard.writeText).toHaveBeenCalledWith('wt.exe');
  });

  it('a right-click on an icon opens only the application menu', async () => {
    await mountDock();
    await barShown();
    fireEvent.contextMenu(screen.getByRole('button', { name: 'Navegador' }), { clientX: 300, clientY: 400 });
    expect(screen.getAllByRole('menu').map((m) => m.getAttribute('aria-label'))).toEqual(['Navegador']);
  });

  it('closes on Escape and on a press outside it', async () => {
    await mountDock();
    const bar = await barShown();
    const user = userEvent.setup();
    fireEvent.contextMenu(bar, { clientX: 300, clientY: 400 });
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.contextMenu(bar, { clientX: 300, clientY: 400 });
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('context menu keyboard', () => {
  it('takes the focus on open; arrows, Home and End move among the items, Enter chooses', async () => {
    const dock = await mountDock();
    fireEvent.contextMenu(await barShown(), { clientX: 300, clientY: 400 });
    const user = userEvent.setup();
    const focused = () => document.activeElement?.textContent;
    expect(focused()).toBe('Adicionar Aplicativo (.exe)...');
    await user.keyboard('{ArrowUp}');
    expect(focused()).toBe('Gerenciar Ambientes...');
    await user.keyboard('{Home}');
    expect(focused()).toBe('Adicionar Aplicativo (.exe)...');
    await user.keyboard('{End}{ArrowDown}{ArrowDown}');
    expect(focused()).toBe('Ajustes do Dock...');
    await user.keyboard('{Enter}');
    expect(screen.queryByRole('menu')).toBeNull();
    await waitFor(() => expect(dock.calls('open_settings_window')).toHaveLength(1));
  });
});
