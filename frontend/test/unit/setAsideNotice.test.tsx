import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeIpc, loadPage, stubClipboard } from './helpers';

const FOLDER = '/home/ana/Library/Application Support/norvix-dock';
const SAMPLE = 'Olá! Seja muito bem-vindo ao Norvix Dock.';

const reply = (setAside: unknown) => ({
  clips: [{ id: 'welcome', content: SAMPLE, clip_type: 'text', pinned: true, timestamp: 'Fixo' }],
  collections: [],
  revision: 0,
  set_aside: setAside,
});

vi.setConfig({ testTimeout: 30000 });

beforeAll(async () => {
  await import('../../src/library/ClipboardLibrary');
}, 60000);

beforeEach(() => {
  window.localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => window.localStorage.clear());

async function renderLibrary(setAside: unknown) {
  const ipc = fakeIpc({ load_clipboard_library: reply(setAside) }, 'clipboard-library');
  const page = await loadPage(ipc);
  const { ClipboardLibrary } = await import('../../src/library/ClipboardLibrary');
  const user = userEvent.setup();
  stubClipboard();
  const view = render(<ClipboardLibrary isStandaloneWindow />);
  await within(screen.getByRole('region', { name: 'Timeline' })).findByText(SAMPLE);
  return { ipc, user, view, store: page.useClipboardStore, ClipboardLibrary };
}

describe('a library file set aside', () => {
  it.each([
    {
      why: 'too large to read',
      over_limit: true,
      reason: 'porque era maior do que o Norvix Dock consegue ler',
    },
    {
      why: 'not a library',
      over_limit: false,
      reason: 'porque não pôde ser lida (o arquivo não é uma biblioteca válida)',
    },
  ])('is told in one line with its name, its folder and why ($why)', async ({ over_limit, reason }) => {
    await renderLibrary({ file_name: 'clipboard_library.json.invalid-1765000000000', folder: FOLDER, over_limit });
    const notice = screen.getByRole('alert');
    expect(notice.textContent).toBe(
      `Sua biblioteca foi guardada em "clipboard_library.json.invalid-1765000000000", na pasta de dados (${FOLDER}), ${reason}; a biblioteca de exemplo está em uso no lugar dela.`,
    );
  });

  it.each([
    { what: 'none', setAside: null },
    { what: 'left out', setAside: undefined },
    { what: 'unusable', setAside: { file_name: 42, folder: FOLDER, over_limit: true } },
  ])('nothing is said when the reply names none ($what)', async ({ setAside }) => {
    await renderLibrary(setAside);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('stays dismissed for that file, also in a new window, and comes back for another file', async () => {
    const first = { file_name: 'clipboard_library.json.invalid-1', folder: FOLDER, over_limit: true };
    const { user, view, ipc, store, ClipboardLibrary } = await renderLibrary(first);
    await user.click(within(screen.getByRole('alert')).getByRole('button', { name: 'Dispensar aviso' }));
    expect(screen.queryByRole('alert')).toBeNull();
    // A save's event does not bring it back.
    act(() => ipc.emit('clipboard-library-updated', { ...reply(null), revision: 1, saved_by: 'main' }));
    expect(screen.queryByRole('alert')).toBeNull();

    view.unmount();
    const again = render(<ClipboardLibrary isStandaloneWindow />);
    await act(() => store.getState().loadLibrary());
    expect(screen.queryByRole('alert')).toBeNull();
    again.unmount();

    ipc.answers.load_clipboard_library = reply({ ...first, file_name: 'clipboard_library.json.invalid-2' });
    render(<ClipboardLibrary isStandaloneWindow />);
    await act(() => store.getState().loadLibrary());
    expect(screen.getByRole('alert').textContent).toContain('"clipboard_library.json.invalid-2"');
  });

  it('goes once a load no longer names it (the user took the file away)', async () => {
    const { ipc, store } = await renderLibrary({
      file_name: 'clipboard_library.json.invalid-1',
      folder: FOLDER,
      over_limit: false,
    });
    expect(screen.getByRole('alert')).toBeTruthy();
    ipc.answers.load_clipboard_library = reply(null);
    await act(() => store.getState().loadLibrary());
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
