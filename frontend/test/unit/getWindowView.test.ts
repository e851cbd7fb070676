import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeIpc } from './helpers';

afterEach(() => {
  window.history.replaceState(null, '', '/');
  delete window.__NORVIX_IPC__;
});

describe('getWindowView', () => {
  it.each([
    // [window label or none outside the shell, query, view]
    [null, '', 'main'],
    [null, '?view=settings', 'settings'],
    [null, '?view=clipboard-library', 'clipboard-library'],
    [null, '?view=other', 'main'],
    ['main', '', 'main'],
    ['main', '?view=settings', 'settings'],
    ['settings', '', 'settings'],
    ['settings', '?view=clipboard-library', 'settings'],
    ['clipboard-library', '?view=settings', 'clipboard-library'],
    ['odd', '?view=Settings', 'main'],
  ])('label %s with %j shows %s', async (label, query, view) => {
    vi.resetModules();
    if (label) window.__NORVIX_IPC__ = fakeIpc({}, label).ipc;
    window.history.replaceState(null, '', `/index.html${query}`);
    const { getWindowView } = await import('../../src/views/getWindowView');
    expect(getWindowView()).toBe(view);
  });

  it('falls back to the webview label when the window has none', async () => {
    vi.resetModules();
    const ipc = fakeIpc({}, 'x').ipc;
    ipc.metadata = { currentWindow: undefined as never, currentWebview: { label: 'settings' } };
    window.__NORVIX_IPC__ = ipc;
    const { getWindowView } = await import('../../src/views/getWindowView');
    expect(getWindowView()).toBe('settings');
  });
});
