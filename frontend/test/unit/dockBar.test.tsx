import { act, createEvent, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { CodeXml, Folder, Globe, Layers, type LucideIcon, MessageSquare, Music, Terminal } from 'lucide-react';
import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readWidget, themeOf } from '../../src/rules/names';
import type { Theme, Unrecognised, UpdateInfo, WindowInfo, Workspace } from '../../src/types';
import { TWO_WORKSPACES, quietConsole } from './dockHarness';
import { type FakeIpc, type IpcAnswer, fakeIpc, loadPage, until } from './helpers';

vi.mock('../../src/widgets/registry', async () => ({ widgetFor: (await import('./dockMocks')).widgetFor }));

// Each case loads a fresh copy of the page; on a busy machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => quietConsole());
afterEach(() => {
  vi.useRealTimers();
});

/** The shapes an element's icon draws, whatever its size, colour or class. */
const picture = (host: Element) => Array.from(host.querySelector('svg')!.children, (shape) => shape.outerHTML).join('');

const pictureOf = (Icon: LucideIcon) => {
  const host = document.createElement('div');
  host.innerHTML = renderToStaticMarkup(<Icon />);
  return picture(host);
};

const win = (id: number, title: string): WindowInfo => ({ id, title, process_name: '', is_minimized: false });

interface Bar {
  ipc: FakeIpc;
  page: Awaited<ReturnType<typeof loadPage>>;
  onOpenSettings: ReturnType<typeof vi.fn>;
  onAppContextMenu: ReturnType<typeof vi.fn>;
  onDockContextMenu: ReturnType<typeof vi.fn>;
  calls: (cmd: string) => unknown[];
}

async function mountBar(
  state: { workspaces?: Workspace[]; theme?: Theme | Unrecognised; iconSize?: number; activeWorkspaceId?: string } = {},
  answers: Record<string, IpcAnswer> = {},
): Promise<Bar> {
  const ipc = fakeIpc({ list_open_windows: [], check_for_updates: { has_update: false }, ...answers });
  const page = await loadPage(ipc);
  page.useDockStore.setState({ workspaces: TWO_WORKSPACES, activeWorkspaceId: 'work', isLoading: false, ...state });
  const { DockBar } = await import('../../src/dock/DockBar');
  const bar = {
    ipc,
    page,
    onOpenSettings: vi.fn(),
    onAppContextMenu: vi.fn(),
    onDockContextMenu: vi.fn(),
    calls: (cmd: string) => ipc.calls.filter((c) => c.cmd === cmd).map((c) => c.args),
  };
  render(
    <DockBar
      onOpenSettings={bar.onOpenSettings}
      onAppContextMenu={bar.onAppContextMenu}
      onDockContextMenu={bar.onDockContextMenu}
    />,
  );
  // The bar's first readings have come back.
  await until(() => {
    expect(page.useReadingsStore.getState().openWindows).toEqual(ipc.answers.list_open_windows);
    expect(page.useUpdateStore.getState().isCheckingUpdate).toBe(false);
  });
  return bar;
}

const runningDots = () =>
  screen
    .getAllByRole('button')
    .filter((b) => b.parentElement?.querySelector('[data-testid="running-dot"]') && b.draggable)
    .map((b) => b.getAttribute('aria-label'));

describe('workspace dots', () => {
  it('one dot per workspace with its name and accelerator; a click switches without saving', async () => {
    const bar = await mountBar();
    const group = screen.getByRole('group', { name: 'Alternar Ambientes (Workspaces)' });
    const dots = within(group).getAllByRole('button');
    expect(dots.map((d) => d.title)).toEqual(['Trabalho (Ctrl+Alt+1)', 'Pessoal (Ctrl+Alt+2)']);
    // Sizes and opacity of the two kinds of dot: the browser rig's dock cases.
    expect(dots.map((d) => d.getAttribute('aria-pressed'))).toEqual(['true', 'false']);
    expect(dots[1].style.background).toBe('rgb(16, 185, 129)');
    await userEvent.setup().click(dots[1]);
    expect(bar.page.useDockStore.getState().activeWorkspaceId).toBe('personal');
    expect(screen.getByRole('button', { name: 'Spotify' })).toBeTruthy();
    expect(bar.calls('save_config')).toHaveLength(0);
  });

  it('an unknown active id shows the first workspace; no workspace renders nothing but still polls', async () => {
    const bar = await mountBar({ activeWorkspaceId: 'gone' });
    expect(screen.getByRole('button', { name: 'Navegador' })).toBeTruthy();
    act(() => bar.page.useDockStore.setState({ workspaces: [] }));
    expect(screen.queryByTestId('dock-bar')).toBeNull();
    expect(bar.calls('list_open_windows')).toHaveLength(1);
  });
});

describe('application icons', () => {
  // [open windows, applications shown as running]
  it.each<[string, WindowInfo[], string[]]>([
    ['no windows: nothing runs', [], []],
    ['a code window marks the editor', [win(7, 'index.ts - Visual Studio Code')], ['VS Code']],
    ['a bash window marks the terminal', [win(8, 'bash')], ['Terminal']],
    [
      'windows of every family',
      [win(1, 'Google Chrome'), win(2, 'Terminal'), win(3, 'x - Code')],
      ['Navegador', 'VS Code', 'Terminal'],
    ],
    ['an unrelated window marks nothing', [win(9, 'Calculadora')], []],
  ])('%s', async (_name, windows, running) => {
    await mountBar({}, { list_open_windows: windows });
    expect(runningDots()).toEqual(running);
  });

  it('the is_running flag marks an application without a window', async () => {
    const workspaces = structuredClone(TWO_WORKSPACES);
    workspaces[0].pinned_apps[2].is_running = true;
    await mountBar({ workspaces });
    expect(runningDots()).toEqual(['Terminal']);
    const dot = screen
      .getByRole('button', { name: 'Terminal' })
      .parentElement!.querySelector<HTMLElement>('[data-testid="running-dot"]')!;
    expect(dot.style.background).toBe('rgb(59, 130, 246)');
  });

  it('the window list is asked at once and every 4 s; the update check at once and every 4 h', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const bar = await mountBar();
    expect(bar.calls('list_open_windows')).toHaveLength(1);
    expect(bar.calls('check_for_updates')).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(3_900));
    expect(bar.calls('list_open_windows')).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(bar.calls('list_open_windows')).toHaveLength(2);
    // A window that opens meanwhile shows up on the next refresh.
    bar.ipc.answers.list_open_windows = [win(5, 'Google Chrome')];
    await act(() => vi.advanceTimersByTimeAsync(4_000));
    expect(runningDots()).toEqual(['Navegador']);
    await act(() => vi.advanceTimersByTimeAsync(4 * 3600 * 1000 - 8_200));
    expect(bar.calls('check_for_updates')).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(bar.calls('check_for_updates')).toHaveLength(2);
  });

  it.each<[string, WindowInfo[], string, unknown]>([
    ['with a window a click brings it to the front', [win(42, 'Google Chrome')], 'focus_window', { hwnd: 42 }],
    ['without one a click launches the application', [], 'launch_app', { path: 'chrome.exe' }],
  ])('%s', async (_name, windows, cmd, args) => {
    // The bounce that follows the click, and its end 800 ms later: the browser rig's dock cases.
    const bar = await mountBar({}, { list_open_windows: windows });
    const icon = screen.getByRole('button', { name: 'Navegador' });
    await userEvent.setup().click(icon);
    expect(bar.calls(cmd)).toEqual([args]);
  });

  it('a hovered application that does not run shows its name', async () => {
    await mountBar();
    await userEvent.setup().hover(screen.getByRole('button', { name: 'Terminal' }));
    expect(screen.getByRole('tooltip').textContent).toBe('Terminal');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('icon size and map: Code2 draws CodeXml at half the size; an unknown name draws Layers', async () => {
    const workspaces = structuredClone(TWO_WORKSPACES);
    workspaces[0].pinned_apps[0].icon_name = 'Nope';
    await mountBar({ workspaces, iconSize: 56 });
    const code = screen.getByRole('button', { name: 'VS Code' });
    expect([code.style.width, code.style.height]).toEqual(['56px', '56px']);
    expect(picture(code)).toBe(pictureOf(CodeXml));
    expect(code.querySelector('svg')!.getAttribute('width')).toBe('28');
    expect(picture(screen.getByRole('button', { name: 'Navegador' }))).toBe(pictureOf(Layers));
  });

  it.each([
    ['Globe', Globe],
    ['Terminal', Terminal],
    ['Music', Music],
    ['MessageSquare', MessageSquare],
    ['Folder', Folder],
    ['Layers', Layers],
    ['AppWindow', Layers],
  ])('icon name %s draws its picture', async (iconName, Icon) => {
    const workspaces = structuredClone(TWO_WORKSPACES);
    workspaces[0].pinned_apps[0].icon_name = iconName;
    await mountBar({ workspaces });
    expect(picture(screen.getByRole('button', { name: 'Navegador' }))).toBe(pictureOf(Icon));
  });

  it('a right-click on an icon goes to the application menu only', async () => {
    const bar = await mountBar();
    const icon = screen.getByRole('button', { name: 'VS Code' });
    const e = createEvent.contextMenu(icon);
    fireEvent(icon, e);
    expect(e.defaultPrevented).toBe(true);
    expect(bar.onAppContextMenu).toHaveBeenCalledTimes(1);
    expect(bar.onAppContextMenu.mock.calls[0][1]).toMatchObject({ id: 'code' });
    expect(bar.onDockContextMenu).not.toHaveBeenCalled();
  });
});

describe('an icon from the keyboard', () => {
  it.each([
    ['the Menu key', { key: 'ContextMenu', code: 'ContextMenu' }],
    ['Shift+F10', { key: 'F10', code: 'F10', shiftKey: true }],
  ])("%s on a focused icon opens that application's menu, not the bar's", async (_name, key) => {
    const bar = await mountBar();
    const icon = screen.getByRole('button', { name: 'VS Code' });
    icon.focus();
    const e = createEvent.keyDown(icon, key);
    fireEvent(icon, e);
    expect(e.defaultPrevented).toBe(true);
    expect(bar.onAppContextMenu).toHaveBeenCalledTimes(1);
    expect(bar.onAppContextMenu.mock.calls[0][1]).toMatchObject({ id: 'code' });
    expect(bar.onDockContextMenu).not.toHaveBeenCalled();
  });

  it.each(['ArrowDown', 'ArrowUp'])(
    "%s on a running application's icon opens its window popover with the focus on its front button; Escape gives the focus back",
    async (key) => {
      await mountBar({ activeWorkspaceId: 'personal' });
      const icon = screen.getByRole('button', { name: 'Spotify' });
      icon.focus();
      fireEvent.keyDown(icon, { key, code: key });
      const popover = screen.getByRole('dialog', { name: 'Spotify - Janela Ativa' });
      expect(document.activeElement).toBe(within(popover).getByTitle('Clique para trazer para frente'));
      fireEvent.keyDown(document.activeElement!, { key: 'Escape', code: 'Escape' });
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(document.activeElement).toBe(icon);
    },
  );

  it('a keyboard popover whose application stops running does not come back when it runs again', async () => {
    const bar = await mountBar({ activeWorkspaceId: 'personal' });
    const icon = screen.getByRole('button', { name: 'Spotify' });
    icon.focus();
    fireEvent.keyDown(icon, { key: 'ArrowDown', code: 'ArrowDown' });
    expect(screen.getByRole('dialog', { name: 'Spotify - Janela Ativa' })).toBeTruthy();
    const running = (is_running: boolean) =>
      act(() => {
        const workspaces = structuredClone(bar.page.useDockStore.getState().workspaces);
        workspaces.find((ws) => ws.id === 'personal')!.pinned_apps[0].is_running = is_running;
        bar.page.useDockStore.setState({ workspaces });
      });
    running(false);
    expect(screen.queryByRole('dialog')).toBeNull();
    running(true);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('Down on an application that is not running opens nothing', async () => {
    await mountBar();
    const icon = screen.getByRole('button', { name: 'VS Code' });
    icon.focus();
    fireEvent.keyDown(icon, { key: 'ArrowDown', code: 'ArrowDown' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('window popover', () => {
  it('brings the matching window to the front and closes it, then refreshes the list', async () => {
    const bar = await mountBar({}, { list_open_windows: [win(3, 'Firefox'), win(77, 'proj - Visual Studio Code')] });
    const user = userEvent.setup();
    await user.hover(screen.getByRole('button', { name: 'VS Code' }));
    const popover = screen.getByRole('dialog', { name: 'proj - Visual Studio Code' });
    // user-event's pointer moves carry no related target, which React reads as leaving the
    // hover area; press the popover's buttons directly.
    fireEvent.click(within(popover).getByTitle('Clique para trazer para frente'));
    await waitFor(() => expect(bar.calls('focus_window')).toEqual([{ hwnd: 77 }]));
    const before = bar.calls('list_open_windows').length;
    fireEvent.click(within(popover).getByRole('button', { name: 'Fechar Janela' }));
    await waitFor(() => expect(bar.calls('list_open_windows')).toHaveLength(before + 1));
    expect(bar.calls('close_window')).toEqual([{ hwnd: 77 }]);
    // Clicks inside the popover do not reach the icon.
    expect(bar.calls('launch_app')).toHaveLength(0);
  });

  it('a running application without a window: titled with its name, both actions do nothing', async () => {
    const bar = await mountBar({ activeWorkspaceId: 'personal' });
    const user = userEvent.setup();
    await user.hover(screen.getByRole('button', { name: 'Spotify' }));
    const popover = screen.getByRole('dialog', { name: 'Spotify - Janela Ativa' });
    expect(within(popover).getByText('Spotify - Janela Ativa')).toBeTruthy();
    const focus = vi.spyOn(bar.page.nativeApi, 'focusWindow');
    const close = vi.spyOn(bar.page.nativeApi, 'closeWindow');
    const launch = vi.spyOn(bar.page.nativeApi, 'launchApp');
    fireEvent.click(within(popover).getByText('Trazer para frente'));
    fireEvent.click(within(popover).getByRole('button', { name: 'Fechar Janela' }));
    // A click asks the layer while it is handled: nothing asked by now is nothing asked.
    expect(focus).not.toHaveBeenCalled();
    expect(close).not.toHaveBeenCalled();
    expect(launch).not.toHaveBeenCalled();
    await user.unhover(screen.getByRole('button', { name: 'Spotify' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('settings button and update dot', () => {
  const info = (extra: Partial<UpdateInfo>): UpdateInfo => ({
    current_version: '0.4.0',
    latest_version: '0.5.0',
    has_update: false,
    release_notes: '',
    page_url: '',
    auto_update_enabled: true,
    ...extra,
  });

  // [case, check answer, download answer, dot tooltip or null, pulsing]
  it.each<[string, IpcAnswer, IpcAnswer, string | null, boolean]>([
    ['no update: no dot', info({}), null, null, false],
    ['a failed check: no dot', { reject: 'offline' }, null, null, false],
    [
      'an update without a download: cyan, pulsing',
      info({ has_update: true }),
      null,
      'Nova atualização disponível',
      true,
    ],
    [
      'a failed download stays cyan',
      info({ has_update: true, download_url: 'https://x/y.dmg' }),
      { reject: 'falhou' },
      'Nova atualização disponível',
      true,
    ],
    [
      'a finished download: emerald, still',
      info({ has_update: true, download_url: 'https://x/y.dmg' }),
      'ok',
      'Atualização pronta para reiniciar!',
      false,
    ],
  ])('%s', async (_name, check, download, tooltip, pulsing) => {
    const bar = await mountBar({}, { check_for_updates: check, download_update_silent: download });
    // The download, when one starts, has ended: marked done, or its failure logged.
    if (download !== null)
      await waitFor(() =>
        expect(
          bar.page.useUpdateStore.getState().isUpdateDownloaded || vi.mocked(console.warn).mock.calls.length > 0,
        ).toBe(true),
      );
    const button = screen.getByRole('button', { name: 'Ajustes do Norvix Dock' });
    const dot = within(button).queryByRole('status');
    if (tooltip === null) {
      expect(dot).toBeNull();
    } else {
      expect(dot?.title).toBe(tooltip);
      // The pulse itself, and its absence once downloaded: the browser rig's dock cases.
      expect(dot?.style.background).toBe(pulsing ? 'rgb(34, 211, 238)' : 'rgb(52, 211, 153)');
    }
    await userEvent.setup().click(button);
    expect(bar.onOpenSettings).toHaveBeenCalledTimes(1);
  });

  it.each([
    [48, '31px', '31px', '48px'],
    [32, '28px', '21px', '32px'],
    // A size the file holds but the settings never offer is drawn at the nearest one they do.
    [1e9, '42px', '42px', '64px'],
    [2, '28px', '13px', '20px'],
  ])('icon size %d: settings button %s, separators %s, icons %s', async (iconSize, side, sep, icon) => {
    await mountBar({ iconSize });
    const code = screen.getByRole('button', { name: 'VS Code' });
    expect([code.style.width, code.style.height]).toEqual([icon, icon]);
    const button = screen.getByRole('button', { name: 'Ajustes do Norvix Dock' });
    expect(button.style.width).toBe(side);
    expect(button.title).toBe('Ajustes do Norvix Dock');
    const handle = screen.getByTitle('Clique e segure para arrastar o Dock para outro local ou monitor');
    expect(handle.style.height).toBe(side);
    const seps = screen.getAllByRole('separator', { hidden: true });
    expect(seps.map((s) => s.style.height)).toEqual([sep, sep, sep]);
  });
});

describe('bar', () => {
  it.each([
    ['glass', 'rgba(0, 0, 0, 0.4)', 'rgba(255, 255, 255, 0.2)'],
    ['dark', 'rgba(0, 0, 0, 0.9)', 'rgba(64, 64, 64, 0.6)'],
    ['neon', 'rgba(2, 6, 23, 0.75)', 'rgba(34, 211, 238, 0.5)'],
    ['sepia', 'rgba(0, 0, 0, 0.4)', 'rgba(255, 255, 255, 0.2)'],
  ])('theme %s', async (theme, background, border) => {
    await mountBar({ theme: themeOf(theme) });
    const row = screen.getByTestId('dock-bar');
    expect(row.style.background).toBe(background);
    expect(row.style.borderColor).toBe(border);
    // Nothing in the page lies behind the bar: a backdrop blur would show nothing.
    expect(row.style.getPropertyValue('backdrop-filter')).toBe('');
    expect(row.style.boxShadow).toContain('#3b82f633');
    fireEvent.mouseEnter(row);
    expect(row.style.borderColor).toBe('rgba(255, 255, 255, 0.3)');
  });

  it('parts in order; the widget slot renders known types in order and nothing for others', async () => {
    const workspaces = structuredClone(TWO_WORKSPACES);
    workspaces[0].widgets = [
      { id: 'w1', widget_type: 'clock', size: 'tile', title: '' },
      readWidget({ id: 'w2', widget_type: 'mystery', size: 'tile', title: '' }),
      { id: 'w3', widget_type: 'clock', size: 'wide', title: '' },
    ];
    await mountBar({ workspaces });
    expect(screen.getAllByTestId('widget-clock')).toHaveLength(2);
    const names = screen.getAllByRole('button').map((b) => b.getAttribute('aria-label'));
    expect(names).toEqual([
      'Trabalho (Ctrl+Alt+1)',
      'Pessoal (Ctrl+Alt+2)',
      'Navegador',
      'VS Code',
      'Terminal',
      'Ajustes do Norvix Dock',
    ]);
  });

  it('no widgets: no widget separator', async () => {
    await mountBar({ activeWorkspaceId: 'personal' });
    expect(screen.getAllByRole('separator', { hidden: true })).toHaveLength(2);
  });

  it.each<[string, () => HTMLElement, number, number]>([
    ['a primary press on the bar background drags the window', () => screen.getByTestId('dock-bar'), 0, 1],
    ['a secondary press on the background does not', () => screen.getByTestId('dock-bar'), 2, 0],
    ['a press on an icon does not', () => screen.getByRole('button', { name: 'Terminal' }), 0, 0],
    ['a primary press on the handle drags the window', () => screen.getByTitle(/arrastar o Dock/), 0, 1],
  ])('%s', async (_name, target, button, drags) => {
    const bar = await mountBar();
    fireEvent.mouseDown(target(), { button });
    // Then a press known to drag: its call comes after any the first press made.
    fireEvent.mouseDown(screen.getByTitle(/arrastar o Dock/), { button: 0 });
    await waitFor(() => expect(bar.calls('start_drag_window').length).toBeGreaterThan(drags));
    expect(bar.calls('start_drag_window')).toHaveLength(drags + 1);
  });

  it('the handle keeps its press from the bar and the page', async () => {
    await mountBar();
    const handle = screen.getByTitle(/arrastar o Dock/);
    expect(handle.hasAttribute('data-drag-region')).toBe(true);
    const e = createEvent.mouseDown(handle, { button: 0 });
    fireEvent(handle, e);
    expect(e.defaultPrevented).toBe(true);
  });

  it('a right-click on the bar suppresses the browser menu and opens the dock menu', async () => {
    const bar = await mountBar();
    const row = screen.getByTestId('dock-bar');
    const e = createEvent.contextMenu(row);
    fireEvent(row, e);
    expect(e.defaultPrevented).toBe(true);
    expect(bar.onDockContextMenu).toHaveBeenCalledTimes(1);
  });
});

describe('reordering', () => {
  const icon = (name: string) => screen.getByRole('button', { name });
  const dataTransfer = () => ({
    setData: vi.fn(),
    getData: vi.fn(),
    effectAllowed: '',
    dropEffect: '',
    files: [],
    types: [],
  });
  // The order of the pinned applications in each save, asked as the events are handled.
  const savedOrder = (save: { mock: { calls: Array<[{ workspaces: Workspace[] }]> } }) =>
    save.mock.calls.map(([c]) => c.workspaces[0].pinned_apps.map((a) => a.id));

  // [case, steps: [event, icon name]]
  it.each<[string, Array<['dragStart' | 'dragOver' | 'drop' | 'dragEnd', string]>, string[][]]>([
    [
      'first to last',
      [
        ['dragStart', 'Navegador'],
        ['dragOver', 'Terminal'],
        ['drop', 'Terminal'],
      ],
      [['code', 'terminal', 'browser']],
    ],
    [
      'last to first',
      [
        ['dragStart', 'Terminal'],
        ['drop', 'Navegador'],
      ],
      [['terminal', 'browser', 'code']],
    ],
    [
      'a drop on itself changes nothing',
      [
        ['dragStart', 'VS Code'],
        ['drop', 'VS Code'],
      ],
      [],
    ],
    [
      'a foreign drop (a file from the desktop) changes nothing',
      [
        ['dragOver', 'Terminal'],
        ['drop', 'Terminal'],
      ],
      [],
    ],
    [
      'a cancelled drag leaves nothing set for a later foreign drop',
      [
        ['dragStart', 'Navegador'],
        ['dragEnd', 'Navegador'],
        ['drop', 'Terminal'],
      ],
      [],
    ],
    [
      'a drop clears the drag',
      [
        ['dragStart', 'Navegador'],
        ['drop', 'Terminal'],
        ['drop', 'VS Code'],
      ],
      [['code', 'terminal', 'browser']],
    ],
  ])('%s', async (_name, steps, saves) => {
    const bar = await mountBar();
    const save = vi.spyOn(bar.page.nativeApi, 'saveConfig');
    for (const [kind, name] of steps) {
      const e = createEvent[kind](icon(name), { dataTransfer: dataTransfer() });
      fireEvent(icon(name), e);
      if (kind === 'dragOver') expect(e.defaultPrevented).toBe(true);
    }
    expect(savedOrder(save)).toEqual(saves);
  });
});
