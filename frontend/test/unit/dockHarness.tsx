// Mounting the dock window's views over a fake native side, for the dock tests.
import { render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { vi } from 'vitest';
import type { Workspace } from '../../src/types';
import { type FakeIpc, type IpcAnswer, type SpiedApi, fakeIpc, loadPage, spyOnApi } from './helpers';

export const ws = (id: string, extra: Partial<Workspace> = {}): Workspace => ({
  id,
  name: id,
  color: '#3b82f6',
  pinned_apps: [],
  widgets: [],
  ...extra,
});

export const TWO_WORKSPACES: Workspace[] = [
  ws('work', {
    name: 'Trabalho',
    color: '#3b82f6',
    pinned_apps: [
      { id: 'browser', name: 'Navegador', exec_path: 'chrome.exe', icon_name: 'Globe', is_running: false },
      { id: 'code', name: 'VS Code', exec_path: 'code.exe', icon_name: 'Code2', is_running: false },
      { id: 'terminal', name: 'Terminal', exec_path: 'wt.exe', icon_name: 'Terminal', is_running: false },
    ],
    widgets: [{ id: 'clock-1', widget_type: 'clock', size: 'tile', title: 'Relógio' }],
  }),
  ws('personal', {
    name: 'Pessoal',
    color: '#10b981',
    pinned_apps: [{ id: 'music', name: 'Spotify', exec_path: 'spotify.exe', icon_name: 'Music', is_running: true }],
  }),
];

export function config(extra: Record<string, unknown> = {}) {
  return { theme: 'glass', auto_hide: false, bar_position: 'bottom', workspaces: TWO_WORKSPACES, ...extra };
}

/** Native answers of a quiet dock: no windows, no update. */
export function dockAnswers(extra: Record<string, IpcAnswer> = {}): Record<string, IpcAnswer> {
  return {
    load_config: config(),
    get_workspaces: TWO_WORKSPACES,
    load_clipboard_library: { clips: [], collections: [] },
    list_open_windows: [],
    check_for_updates: {
      current_version: '0.4.0',
      latest_version: '0.4.0',
      has_update: false,
      release_notes: '',
      page_url: '',
      auto_update_enabled: false,
    },
    ...extra,
  };
}

export interface Dock {
  ipc: FakeIpc | null;
  page: Awaited<ReturnType<typeof loadPage>>;
  /** Commands called so far, optionally only `cmd`. */
  calls: (cmd?: string) => Array<{ cmd: string; args: unknown }>;
  /**
   * What the page asked the service layer, as it asked: a method is spied on from before the
   * first render. The shell hears of a call some turns later; the layer hears of it at once.
   */
  asked: SpiedApi;
}

/** Loads the page modules (inside a fake shell unless `shell` is false) and renders `view`. */
export async function mountDock(
  answers: Record<string, IpcAnswer> = dockAnswers(),
  { shell = true, extra }: { shell?: boolean; extra?: ReactNode } = {},
): Promise<Dock> {
  const ipc = shell ? fakeIpc(answers) : null;
  const page = await loadPage(ipc ?? undefined);
  const asked = spyOnApi(page.nativeApi);
  const { DockApp, preloadOverlays } = await import('../../src/dock/DockApp');
  render(
    <>
      <DockApp />
      {extra}
    </>,
  );
  // As on screen, where the overlays have arrived by the time a person asks for one.
  await preloadOverlays();
  return {
    ipc,
    page,
    calls: (cmd) => (ipc?.calls ?? []).filter((c) => cmd === undefined || c.cmd === cmd),
    asked,
  };
}

/** Waits until the bar is on screen. */
export async function barShown() {
  return screen.findByTestId('dock-bar');
}

export function quietConsole() {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
}
