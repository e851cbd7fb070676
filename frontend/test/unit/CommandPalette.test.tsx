import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { CommandPalette } from '../../src/overlays/CommandPalette';
import { REPOSITORY_PAGE_URL } from '../../src/rules/settings';
import { useDockStore } from '../../src/stores/dockStore';
import type { Workspace } from '../../src/types';

const app = (id: string, name: string, exec_path: string) => ({
  id,
  name,
  exec_path,
  icon_name: name,
  is_running: false,
});

const WORKSPACES: Workspace[] = [
  { id: 'work', name: 'Trabalho', color: '#fff', widgets: [], pinned_apps: [app('code', 'VS Code', 'code')] },
  {
    id: 'play',
    name: 'Lazer',
    color: '#000',
    widgets: [],
    pinned_apps: [app('spotify', 'Spotify', 'spotify'), app('term', 'Terminal', 'gnome-terminal')],
  },
];

const initialDock = useDockStore.getState();
let launchApp: ReturnType<typeof vi.fn>;

beforeEach(() => {
  launchApp = vi.fn(async () => {});
  useDockStore.setState({ ...initialDock, workspaces: WORKSPACES, activeWorkspaceId: 'play', launchApp }, true);
});

function open() {
  const onClose = vi.fn();
  const onOpenSettings = vi.fn();
  const view = render(<CommandPalette isOpen onClose={onClose} onOpenSettings={onOpenSettings} />);
  return { ...view, onClose, onOpenSettings, input: screen.getByRole('combobox') as HTMLInputElement };
}

const titles = () => screen.queryAllByRole('option').map((o) => o.querySelector('span > span')?.textContent);
const selectedIndex = () =>
  screen.queryAllByRole('option').findIndex((o) => o.getAttribute('aria-selected') === 'true');

describe('CommandPalette', () => {
  it('renders nothing while closed', () => {
    render(<CommandPalette isOpen={false} onClose={() => {}} onOpenSettings={() => {}} />);
    expect(screen.queryByRole('combobox')).toBeNull();
  });

  it('lists the fixed entries, then the apps of the active workspace, with the search focused', () => {
    const { input } = open();
    expect(document.activeElement).toBe(input);
    expect(input.placeholder).toBe('Digite para buscar apps, comandos ou faça contas (ex: 120 * 4)...');
    expect(titles()).toEqual(['Abrir Ajustes do Dock', 'Repositório GitHub do Norvix Dock', 'Spotify', 'Terminal']);
    expect(screen.getByText('Executar gnome-terminal')).toBeTruthy();
    expect(selectedIndex()).toBe(0);
  });

  it('falls back to the first workspace, and lists only the fixed entries without apps', () => {
    useDockStore.setState({ activeWorkspaceId: 'gone' });
    const first = open();
    expect(titles()).toEqual(['Abrir Ajustes do Dock', 'Repositório GitHub do Norvix Dock', 'VS Code']);
    first.unmount();
    useDockStore.setState({ workspaces: [{ ...WORKSPACES[0], pinned_apps: [] }] });
    open();
    expect(titles()).toEqual(['Abrir Ajustes do Dock', 'Repositório GitHub do Norvix Dock']);
  });

  it('puts the calculator entry first and copies its result on Enter', async () => {
    const user = userEvent.setup(); // gives the page a clipboard of its own
    const writeText = vi.spyOn(navigator.clipboard, 'writeText');
    const { input, onClose } = open();
    await user.type(input, '120 * 4');
    expect(titles()).toEqual(['= 480']);
    expect(screen.getByText('Resultado do cálculo: 120 * 4 (clique ou Enter para copiar)')).toBeTruthy();
    expect(screen.getByText('Cálculo')).toBeTruthy();
    await user.keyboard('{Enter}');
    expect(writeText).toHaveBeenCalledWith('480');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('gives no calculator entry for a lone digit or a division by zero', async () => {
    const user = userEvent.setup();
    const { input } = open();
    await user.type(input, '1/0');
    expect(titles()).toEqual([]);
    expect(screen.getByText('Nenhum comando ou aplicativo encontrado para "1/0"')).toBeTruthy();
    await user.clear(input);
    await user.type(input, '7');
    expect(titles()).toEqual([]);
  });

  it('filters by title, subtitle and category, and selects the first entry on typing', async () => {
    const user = userEvent.setup();
    const { input } = open();
    await user.keyboard('{ArrowDown}');
    expect(selectedIndex()).toBe(1);
    await user.type(input, 'APPS');
    expect(titles()).toEqual(['Spotify', 'Terminal']);
    expect(selectedIndex()).toBe(0);
    await user.clear(input);
    await user.type(input, ' código-fonte ');
    expect(titles()).toEqual(['Repositório GitHub do Norvix Dock']);
    await user.clear(input);
    await user.type(input, 'abc');
    expect(screen.getByText('Nenhum comando ou aplicativo encontrado para "abc"')).toBeTruthy();
  });

  it('wraps around with the arrows', async () => {
    const user = userEvent.setup();
    open();
    await user.keyboard('{ArrowUp}');
    expect(selectedIndex()).toBe(3);
    await user.keyboard('{ArrowDown}');
    expect(selectedIndex()).toBe(0);
  });

  it('keeps index 0 and runs nothing on an empty list', async () => {
    const user = userEvent.setup();
    const { input, onClose } = open();
    await user.type(input, 'zzz');
    await user.keyboard('{ArrowDown}{ArrowUp}{Enter}');
    expect(onClose).not.toHaveBeenCalled();
  });

  it('runs an application entry through the store, then closes', async () => {
    const user = userEvent.setup();
    const { onClose } = open();
    await user.click(screen.getByText('Terminal'));
    expect(launchApp).toHaveBeenCalledWith('gnome-terminal');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('opens the settings, and the repository page in a new window', async () => {
    const windowOpen = vi.spyOn(window, 'open').mockReturnValue(null);
    const user = userEvent.setup();
    const first = open();
    await user.keyboard('{Enter}');
    expect(first.onOpenSettings).toHaveBeenCalledTimes(1);
    expect(first.onClose).toHaveBeenCalledTimes(1);
    first.unmount();
    const second = open();
    await user.keyboard('{ArrowDown}{Enter}');
    expect(windowOpen).toHaveBeenCalledWith(REPOSITORY_PAGE_URL, '_blank', 'noopener,noreferrer');
    expect(second.onClose).toHaveBeenCalledTimes(1);
  });

  it('closes on Escape and on the backdrop, not on the panel; hovering selects', async () => {
    const user = userEvent.setup();
    const { onClose } = open();
    await user.hover(screen.getByText('Spotify'));
    expect(selectedIndex()).toBe(2);
    await user.click(screen.getByRole('dialog'));
    expect(onClose).not.toHaveBeenCalled();
    await user.click(screen.getByRole('dialog').parentElement!);
    expect(onClose).toHaveBeenCalledTimes(1);
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('starts over on each opening', async () => {
    const user = userEvent.setup();
    const view = open();
    await user.type(view.input, 'spot');
    view.rerender(<CommandPalette isOpen={false} onClose={view.onClose} onOpenSettings={view.onOpenSettings} />);
    view.rerender(<CommandPalette isOpen onClose={view.onClose} onOpenSettings={view.onOpenSettings} />);
    expect((screen.getByRole('combobox') as HTMLInputElement).value).toBe('');
    expect(titles()).toHaveLength(4);
  });
});
