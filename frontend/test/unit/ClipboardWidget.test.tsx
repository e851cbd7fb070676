import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { barPositionOf } from '../../src/rules/names';
import type { ClipItem } from '../../src/types';
import { type IpcAnswer, deferred, fakeIpc, loadedClip, loadPage, stubClipboard } from './helpers';

const TOOLTIP = 'Clipboard Inteligente, OCR & Inline Shortcuts (Ctrl+Alt+V p/ Quick Paste)';
const SEARCH = 'Buscar texto, texto OCR em print, ;atalho ou cor...';
const MASK = '••••••••••••••••••••';

const clip = (id: string, extra: Partial<ClipItem> = {}): ClipItem => ({
  id,
  content: `text ${id}`,
  clip_type: 'text',
  pinned: false,
  timestamp: '09:00',
  ...extra,
});

const image = (id: string, extra: Partial<ClipItem> = {}) =>
  clip(id, {
    clip_type: 'image',
    content: `/tmp/norvix-clips/${id}.png`,
    wsl_path: `/tmp/norvix-clips/${id}.png`,
    windows_path: `/tmp/norvix-clips/${id}.png`,
    dimensions: '640x480',
    ...extra,
  });

const LIBRARY: ClipItem[] = [
  clip('snip', { content: 'Bem-vindo à equipe!', shortcut: ';welcome', pinned: true }),
  clip('pin', { content: 'texto fixado', pinned: true }),
  clip('code', { content: 'git status', clip_type: 'code' }),
  clip('link', { content: 'https://exemplo.com.br', clip_type: 'link' }),
  clip('color', { content: '#06B6D4', clip_type: 'color' }),
  image('img', { ocr_text: 'Total: ABC 42' }),
  clip('secret', { content: 'ghp_abcdefghijklmnopqrstuvwxyz', is_sensitive: true }),
  clip('plain', { content: 'Uma frase qualquer' }),
];

// Each test loads fresh page modules; the first load (transforms, bridge chunks) happens here,
// with time to spare on a busy machine, so that no test pays for it.
vi.setConfig({ testTimeout: 20000 });
// Testing Library moves fake timers itself (0 ms after each action, a poll's interval while a query
// waits) only when it sees them as Jest's; without this its async helpers would wait forever on a
// stopped clock.
Object.assign(globalThis, { jest: { advanceTimersByTime: (ms: number) => vi.advanceTimersByTime(ms) } });
beforeAll(async () => {
  await loadPage(fakeIpc());
  await import('../../src/widgets/ClipboardWidget');
}, 120000);

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
});

interface MountOptions {
  clips?: ClipItem[];
  answers?: Record<string, IpcAnswer>;
  barPosition?: string;
  clipboardText?: string;
  open?: boolean;
  /** Fake timers for the periods (marks, status texts). */
  fakeTimers?: boolean;
}

async function mount({
  clips = LIBRARY,
  answers = {},
  barPosition = 'bottom',
  clipboardText = '',
  open = true,
  fakeTimers = false,
}: MountOptions = {}) {
  // Records as the native side answers them; the shell's read answers what the stubbed clipboard holds.
  const ipc = fakeIpc({
    load_clipboard_library: { clips: clips.map(loadedClip), collections: [] },
    'plugin:clipboard-manager|read_text': () => navigator.clipboard.readText(),
    ...answers,
  });
  const page = await loadPage(ipc);
  const { ClipboardWidget, preloadClipboardPopover } = await import('../../src/widgets/ClipboardWidget');
  // As on screen, where the popover has arrived by the time a person clicks.
  await preloadClipboardPopover();
  page.useDockStore.setState({ barPosition: barPositionOf(barPosition) });
  const user = userEvent.setup(fakeTimers ? { advanceTimers: vi.advanceTimersByTime } : {});
  // After user-event's setup, which installs a clipboard of its own.
  const { box, clipboard } = stubClipboard(clipboardText);
  const onBar = { click: vi.fn(), contextMenu: vi.fn() };
  render(
    <div onClick={onBar.click} onContextMenu={onBar.contextMenu}>
      <ClipboardWidget />
    </div>,
  );
  await waitFor(() => expect(page.useClipboardStore.getState().clips).toHaveLength(clips.length));
  const button = screen.getByRole('button', { name: TOOLTIP });
  // From here on the timeouts (the periods of marks and status texts) move only when a test moves
  // them, so that a slow machine cannot end one between two checks.
  if (fakeTimers) vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  if (open) await user.click(button);
  const popover = () => screen.getByRole('dialog', { name: 'Clipboard Inteligente' });
  const rows = () => within(popover()).queryAllByRole('listitem');
  const rowOf = (text: string) => screen.getByText(text).closest('li') as HTMLElement;
  const saves = () =>
    ipc.calls
      .filter((c) => c.cmd === 'save_clipboard_library')
      .map((c) => (c.args as { data: { clips: ClipItem[] } }).data.clips);
  return { ipc, page, user, box, clipboard, button, popover, rows, rowOf, saves, onBar, store: page.useClipboardStore };
}

describe('bar button and popover', () => {
  it('a click toggles the popover; a right-click does not reach the bar', async () => {
    const { user, button, onBar } = await mount({ open: false });
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.click(button);
    expect(screen.getByRole('dialog', { name: 'Clipboard Inteligente' })).toHaveProperty(
      'dataset.dockInteractive',
      'true',
    );
    expect(button.getAttribute('aria-expanded')).toBe('true');
    fireEvent.contextMenu(button);
    expect(onBar.contextMenu).not.toHaveBeenCalled();
    await user.click(button);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('clicks and right-clicks inside the popover stop there', async () => {
    const { user, popover, onBar } = await mount();
    onBar.click.mockClear();
    await user.click(within(popover()).getByText('Clipboard Inteligente'));
    fireEvent.contextMenu(within(popover()).getByText('Clipboard Inteligente'));
    expect(onBar.click).not.toHaveBeenCalled();
    expect(onBar.contextMenu).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it.each([
    ['top', { top: '80px', right: '24px', bottom: '' }],
    ['bottom', { bottom: '80px', right: '24px', top: '' }],
  ])('with the bar at %s the popover stands towards the window inside', async (barPosition, expected) => {
    const { popover } = await mount({ barPosition });
    const { top, right, bottom, width } = popover().style;
    expect({ top, right, bottom }).toEqual(expected);
    expect(width).toBe('375px');
    expect(popover().parentElement).toBe(document.body);
  });

  it('opening reads the system clipboard into the history and saves it', async () => {
    const { store, saves } = await mount({ clipboardText: '  copiado agora  ' });
    await waitFor(() => expect(store.getState().clips[2]?.content).toBe('copiado agora'));
    expect(screen.getByText('copiado agora')).toBeTruthy();
    expect(saves()).toHaveLength(1);
  });

  it('the dock window gaining the focus syncs too; losing it closes the popover', async () => {
    const { box, store } = await mount();
    box.text = 'do foco';
    fireEvent.focus(window);
    await waitFor(() => expect(store.getState().clips.some((c) => c.content === 'do foco')).toBe(true));
    fireEvent.blur(window);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('reloads the library on clipboard-library-updated', async () => {
    const { ipc, store } = await mount({ open: false });
    ipc.answers.load_clipboard_library = { clips: [clip('novo')], collections: [] };
    await waitFor(() => expect(ipc.listeners.size).toBeGreaterThan(0));
    act(() => ipc.emit('clipboard-library-updated', { ignored: true }));
    await waitFor(() => expect(store.getState().clips.map((c) => c.id)).toEqual(['novo']));
  });

  it('"Quick Paste" closes the popover and sends open-quick-paste; "Biblioteca" opens the library window', async () => {
    const { user, button, ipc } = await mount();
    const heard = vi.fn();
    window.addEventListener('open-quick-paste', heard);
    await user.click(screen.getByRole('button', { name: 'Quick Paste' }));
    window.removeEventListener('open-quick-paste', heard);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.click(button);
    await user.click(screen.getByRole('button', { name: 'Biblioteca' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(ipc.calls.map((c) => c.cmd)).toContain('open_clipboard_library_window'));
  });
});

describe('search and categories', () => {
  const listed = (rows: HTMLElement[]) => rows.map((r) => r.textContent ?? '');

  it('searches content, recognised text and shortcut, trimmed and in any case', async () => {
    const { user, rows } = await mount();
    await user.type(screen.getByPlaceholderText(SEARCH), '  GIT  ');
    expect(rows()).toHaveLength(1);
    expect(listed(rows())[0]).toContain('git status');
    await user.clear(screen.getByPlaceholderText(SEARCH));
    await user.type(screen.getByPlaceholderText(SEARCH), ' total: abc');
    expect(listed(rows())).toEqual([expect.stringContaining('Texto OCR extraído')]);
    await user.clear(screen.getByPlaceholderText(SEARCH));
    await user.type(screen.getByPlaceholderText(SEARCH), ';WEL');
    expect(listed(rows())).toEqual([expect.stringContaining('Bem-vindo')]);
  });

  it('a sensitive clip is found by its content and shown masked', async () => {
    const { user, rows } = await mount();
    await user.type(screen.getByPlaceholderText(SEARCH), 'ghp_abc');
    expect(rows()).toHaveLength(1);
    expect(within(rows()[0]).getByText(MASK)).toBeTruthy();
    expect(within(rows()[0]).getByTitle('Conteúdo sensível detectado')).toBeTruthy();
    expect(screen.queryByText(/ghp_/)).toBeNull();
  });

  it.each([
    ['Todos', LIBRARY.length],
    ['Imagens & OCR', 1],
    [';Atalhos', 1],
    ['Fixos', 2],
    ['Código', 1],
    ['Links', 1],
    ['Cores', 1],
  ])('category %s lists %i clips', async (label, count) => {
    const { user, rows } = await mount();
    await user.click(screen.getByRole('button', { name: label }));
    expect(screen.getByRole('button', { name: label }).getAttribute('aria-pressed')).toBe('true');
    expect(rows()).toHaveLength(count);
  });

  it('an empty list says so, and in images offers the capture', async () => {
    const { user } = await mount({ clips: [clip('a')] });
    await user.click(screen.getByRole('button', { name: 'Links' }));
    expect(screen.getByText('Nenhum item encontrado nesta categoria')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Capturar imagem atual do Ctrl+V' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Imagens & OCR' }));
    expect(screen.getByRole('button', { name: 'Capturar imagem atual do Ctrl+V' })).toBeTruthy();
  });

  it('search, category and unfolded OCR survive closing and opening', async () => {
    const { user, button } = await mount();
    await user.click(screen.getByRole('button', { name: 'Imagens & OCR' }));
    await user.click(screen.getByRole('button', { name: 'Ver OCR' }));
    await user.type(screen.getByPlaceholderText(SEARCH), 'tmp');
    await user.click(button);
    await user.click(button);
    expect(screen.getByPlaceholderText(SEARCH)).toHaveProperty('value', 'tmp');
    expect(screen.getByRole('button', { name: 'Imagens & OCR' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByText('Total: ABC 42')).toBeTruthy();
  });
});

describe('rows', () => {
  it('numbers the first nine rows and marks each type', async () => {
    const many = Array.from({ length: 10 }, (_, i) => clip(`h${i}`));
    const { rows } = await mount({ clips: many });
    expect(rows().map((r) => r.firstElementChild?.firstElementChild?.textContent)).toEqual([
      '1',
      '2',
      '3',
      '4',
      '5',
      '6',
      '7',
      '8',
      '9',
      expect.not.stringMatching(/^10$/),
    ]);
  });

  it('an image row shows its preview, size and recognised-text note; a colour its swatch', async () => {
    await mount({
      clips: [
        image('i', { image_preview: 'data:image/png;base64,AA', ocr_text: 'x' }),
        clip('c', { content: 'rgb(1, 2, 3)', clip_type: 'color' }),
      ],
    });
    expect(screen.getByAltText('Preview').getAttribute('src')).toBe('data:image/png;base64,AA');
    expect(screen.getByText('Print 640x480 • Texto OCR extraído')).toBeTruthy();
    expect(screen.getByTitle('Cor: rgb(1, 2, 3)').style.backgroundColor).toBe('rgb(1, 2, 3)');
  });

  it('an image without a size reads "Print PNG"; a preview that is not a data URL is not loaded', async () => {
    await mount({ clips: [image('i', { dimensions: undefined, image_preview: 'https://example.com/x.png' })] });
    expect(screen.getByText('Print PNG')).toBeTruthy();
    expect(screen.queryByAltText('Preview')).toBeNull();
  });

  it.each([
    'rgb(1,2,3);background:url(https://example.com/x)',
    'red;background-image:url(https://example.com/x)',
    '#fff}body{background:url(https://example.com/x)',
  ])('a colour clip %j cannot add a declaration to the swatch', async (content) => {
    await mount({ clips: [clip('c', { content, clip_type: 'color' })] });
    const swatch = screen.getByTitle(`Cor: ${content}`);
    expect(swatch.style.backgroundImage).toBe('');
    expect(swatch.style.background).not.toContain('url');
    expect(swatch.getAttribute('style') ?? '').not.toContain('url');
  });

  it('a row click copies its content and marks it; the mark clears after 1.5 s', async () => {
    const { user, clipboard, rowOf } = await mount({ fakeTimers: true, clips: [image('i'), clip('t')] });
    await user.click(rowOf('text t'));
    expect(clipboard.writeText).toHaveBeenLastCalledWith('text t');
    await user.click(rowOf('/tmp/norvix-clips/i.png'));
    expect(clipboard.writeText).toHaveBeenLastCalledWith('/tmp/norvix-clips/i.png');
    // The row's copy marks its "WSL" button and shows the check on its copy button.
    const row = rowOf('/tmp/norvix-clips/i.png');
    expect(within(row).getByRole('button', { name: /WSL/ }).className).toContain('emerald');
    expect(within(row).getByRole('button', { name: 'Win' }).className).not.toContain('emerald');
    expect(within(row).getByRole('button', { name: 'Copiar conteúdo' }).querySelector('.lucide-check')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(1500));
    expect(within(row).getByRole('button', { name: /WSL/ }).className).not.toContain('emerald');
    expect(within(row).getByRole('button', { name: 'Copiar conteúdo' }).querySelector('.lucide-check')).toBeNull();
  });

  it('"Win" copies the file path and marks only "Win"; "WSL" copies the Linux path', async () => {
    const { user, clipboard, rowOf } = await mount({ clips: [image('i', { windows_path: 'C:\\clips\\i.png' })] });
    const row = rowOf('/tmp/norvix-clips/i.png');
    await user.click(within(row).getByRole('button', { name: 'Win' }));
    expect(clipboard.writeText).toHaveBeenLastCalledWith('C:\\clips\\i.png');
    expect(within(row).getByRole('button', { name: 'Win' }).className).toContain('emerald');
    expect(within(row).getByRole('button', { name: /WSL/ }).className).not.toContain('emerald');
    await user.click(within(row).getByRole('button', { name: /WSL/ }));
    expect(clipboard.writeText).toHaveBeenLastCalledWith('/tmp/norvix-clips/i.png');
    expect(clipboard.writeText).toHaveBeenCalledTimes(2);
  });

  it('pin and delete act on the clip at once', async () => {
    const { user, rowOf, store, saves } = await mount({ clips: [clip('a'), clip('b')] });
    await user.click(within(rowOf('text b')).getByRole('button', { name: 'Fixar item' }));
    expect(store.getState().clips.map((c) => [c.id, c.pinned])).toEqual([
      ['b', true],
      ['a', false],
    ]);
    expect(within(rowOf('text b')).getByRole('button', { name: 'Desafixar item' })).toBeTruthy();
    await user.click(within(rowOf('text a')).getByRole('button', { name: 'Excluir este item' }));
    expect(store.getState().clips.map((c) => c.id)).toEqual(['b']);
    expect(saves()).toHaveLength(2);
  });

  it('"Limpar itens não fixados" keeps pinned clips and snippets', async () => {
    const { user, store } = await mount();
    await user.click(screen.getByRole('button', { name: 'Limpar itens não fixados' }));
    expect(store.getState().clips.map((c) => c.id)).toEqual(['snip', 'pin']);
  });
});

describe('digit keys', () => {
  it('a digit copies that row of the filtered list; with the focus in the search it types', async () => {
    const { user, clipboard } = await mount();
    await user.click(screen.getByRole('button', { name: 'Fixos' }));
    await user.keyboard('2');
    expect(clipboard.writeText).toHaveBeenLastCalledWith('texto fixado');
    await user.keyboard('3');
    expect(clipboard.writeText).toHaveBeenCalledTimes(1);
    await user.click(screen.getByPlaceholderText(SEARCH));
    await user.keyboard('1');
    expect(screen.getByPlaceholderText(SEARCH)).toHaveProperty('value', '1');
    expect(clipboard.writeText).toHaveBeenCalledTimes(1);
  });

  it.each(['{Control>}{Alt>}2{/Alt}{/Control}', '{Control>}2{/Control}', '{Alt>}2{/Alt}', '{Meta>}2{/Meta}'])(
    '%s copies nothing',
    async (keys) => {
      const { user, clipboard } = await mount();
      await user.click(screen.getByText('Clipboard Inteligente', { selector: 'span' }));
      await user.keyboard(keys);
      expect(clipboard.writeText).not.toHaveBeenCalled();
    },
  );

  it('keys do nothing while the popover is closed', async () => {
    const { user, clipboard } = await mount({ open: false });
    await user.keyboard('1');
    expect(clipboard.writeText).not.toHaveBeenCalled();
  });
});

describe('shortcut editor', () => {
  it.each([
    ['build', ';build'],
    [' ;x ', ';x'],
    [';', undefined],
    ['', undefined],
  ])('%j saves %j', async (typed, saved) => {
    const { user, rowOf, store } = await mount({ clips: [clip('a', { shortcut: ';old' })] });
    await user.click(within(rowOf('text a')).getByRole('button', { name: 'Definir atalho inline (ex: ;welcome)' }));
    const field = screen.getByRole('textbox', { name: 'Atalho inline' });
    expect(field).toHaveProperty('value', ';old');
    expect(field.getAttribute('data-no-shortcut-expand')).toBe('true');
    await user.clear(field);
    if (typed) await user.type(field, typed);
    await user.click(screen.getByRole('button', { name: 'Salvar ;Atalho' }));
    expect(store.getState().clips[0].shortcut).toBe(saved);
    expect(screen.queryByRole('textbox', { name: 'Atalho inline' })).toBeNull();
  });

  it('opens with ";" for a clip without one, and the lightning closes it again', async () => {
    const { user, rowOf, clipboard } = await mount({ clips: [clip('a')] });
    const lightning = within(rowOf('text a')).getByRole('button', { name: 'Definir atalho inline (ex: ;welcome)' });
    await user.click(lightning);
    const field = screen.getByRole('textbox', { name: 'Atalho inline' });
    expect(field).toHaveProperty('value', ';');
    await user.click(field);
    expect(clipboard.writeText).not.toHaveBeenCalled();
    await user.click(lightning);
    expect(screen.queryByRole('textbox', { name: 'Atalho inline' })).toBeNull();
  });
});

describe('clip menu and Escape', () => {
  it('Escape closes the menu, then the editor, then the popover', async () => {
    const { user, rowOf } = await mount({ clips: [clip('a')] });
    await user.click(within(rowOf('text a')).getByRole('button', { name: 'Definir atalho inline (ex: ;welcome)' }));
    // A right-click on the row takes the focus out of the editor's field, as in the engine.
    await user.pointer({ keys: '[MouseRight]', target: rowOf('text a'), coords: { clientX: 100, clientY: 300 } });
    expect(screen.getByRole('menu', { name: 'Opções do Clip' })).toBeTruthy();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(screen.getByRole('textbox', { name: 'Atalho inline' })).toBeTruthy();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('textbox', { name: 'Atalho inline' })).toBeNull();
    expect(screen.getByRole('dialog')).toBeTruthy();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('Escape typed in a text field closes nothing: not the editor, not the popover', async () => {
    const { user, rowOf } = await mount({ clips: [clip('a')] });
    await user.click(screen.getByPlaceholderText(SEARCH));
    await user.keyboard('{Escape}');
    expect(screen.getByRole('dialog', { name: 'Clipboard Inteligente' })).toBeTruthy();
    await user.click(within(rowOf('text a')).getByRole('button', { name: 'Definir atalho inline (ex: ;welcome)' }));
    const field = screen.getByRole('textbox', { name: 'Atalho inline' });
    expect(document.activeElement).toBe(field);
    await user.keyboard('{Escape}');
    expect(screen.getByRole('textbox', { name: 'Atalho inline' })).toBeTruthy();
    expect(screen.getByRole('dialog', { name: 'Clipboard Inteligente' })).toBeTruthy();
  });

  it('opens at the pointer, kept inside the window and 135 px above it', async () => {
    const { rowOf } = await mount({ clips: [clip('a')] });
    fireEvent.contextMenu(rowOf('text a'), { clientX: window.innerWidth - 10, clientY: 50 });
    const menu = screen.getByRole('menu');
    expect(menu.style.left).toBe(`${window.innerWidth - 205}px`);
    expect(menu.style.top).toBe('12px');
  });

  it('lists the items of an image clip and each item closes the menu', async () => {
    const { user, rowOf, store, clipboard } = await mount({ clips: [image('i', { pinned: true })] });
    fireEvent.contextMenu(rowOf('/tmp/norvix-clips/i.png'), { clientX: 100, clientY: 300 });
    expect(
      within(screen.getByRole('menu'))
        .getAllByRole('menuitem')
        .map((m) => m.textContent),
    ).toEqual([
      'Copiar conteúdo',
      'Definir ;Atalho Inline',
      'Extrair Texto da Imagem (OCR)',
      'Copiar caminho Windows',
      'Copiar imagem (pixels)',
      'Desafixar do topo',
      'Excluir item',
    ]);
    await user.click(screen.getByRole('menuitem', { name: 'Copiar caminho Windows' }));
    expect(clipboard.writeText).toHaveBeenLastCalledWith('/tmp/norvix-clips/i.png');
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.contextMenu(rowOf('/tmp/norvix-clips/i.png'), { clientX: 100, clientY: 300 });
    await user.click(screen.getByRole('menuitem', { name: 'Definir ;Atalho Inline' }));
    expect(screen.getByRole('textbox', { name: 'Atalho inline' })).toBeTruthy();
    fireEvent.contextMenu(rowOf('/tmp/norvix-clips/i.png'), { clientX: 100, clientY: 300 });
    await user.click(screen.getByRole('menuitem', { name: 'Excluir item' }));
    expect(store.getState().clips).toEqual([]);
  });

  it('a text clip has no image items; a click in the popover closes the menu', async () => {
    const { user, rowOf } = await mount({ clips: [clip('a')] });
    fireEvent.contextMenu(rowOf('text a'), { clientX: 100, clientY: 300 });
    expect(
      within(screen.getByRole('menu'))
        .getAllByRole('menuitem')
        .map((m) => m.textContent),
    ).toEqual(['Copiar conteúdo', 'Definir ;Atalho Inline', 'Fixar no topo', 'Excluir item']);
    await user.click(screen.getByPlaceholderText(SEARCH));
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('capture, recognition and image copy', () => {
  const capture = {
    windows_path: '/tmp/norvix-clips/clip-9.png',
    wsl_path: '/tmp/norvix-clips/clip-9.png',
    data_url: '',
    dimensions: '800x600',
  };

  it('a capture shows its progress, adds the image, switches to images and says the path was copied', async () => {
    const gate = deferred<typeof capture>();
    const { user, clipboard, rows } = await mount({
      fakeTimers: true,
      clips: [clip('a')],
      answers: { save_clipboard_image_for_wsl: () => gate.promise },
    });
    await user.click(screen.getByRole('button', { name: /\+ Print/ }));
    expect(screen.getByRole('button', { name: /Capturando\.\.\./ })).toBeTruthy();
    await act(async () => gate.resolve(capture));
    expect(screen.getByRole('button', { name: /Caminho WSL copiado!/ })).toBeTruthy();
    expect(clipboard.writeText).toHaveBeenCalledWith(capture.wsl_path);
    expect(screen.getByRole('button', { name: 'Imagens & OCR' }).getAttribute('aria-pressed')).toBe('true');
    expect(rows()).toHaveLength(1);
    expect(screen.getByText('Print 800x600')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(2500));
    expect(screen.getByRole('button', { name: /\+ Print/ })).toBeTruthy();
  });

  it('a capture without an image says "Sem imagem no Ctrl+V" and keeps the category', async () => {
    const { user, store } = await mount({
      fakeTimers: true,
      clips: [clip('a')],
      answers: {
        save_clipboard_image_for_wsl: { reject: 'Nenhuma imagem encontrada na área de transferência do macOS.' },
      },
    });
    await user.click(screen.getByRole('button', { name: 'Links' }));
    await user.click(screen.getByRole('button', { name: /\+ Print/ }));
    expect(await screen.findByRole('button', { name: /Sem imagem no Ctrl\+V/ })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Links' }).getAttribute('aria-pressed')).toBe('true');
    expect(store.getState().clips.map((c) => c.id)).toEqual(['a']);
    await act(() => vi.advanceTimersByTimeAsync(2500));
    expect(screen.getByRole('button', { name: /\+ Print/ })).toBeTruthy();
  });

  it('recognition marks the button while it runs and unfolds the text it found', async () => {
    const gate = deferred<string>();
    const { user, rowOf } = await mount({ clips: [image('i')], answers: { extract_image_ocr: () => gate.promise } });
    await user.click(within(rowOf('/tmp/norvix-clips/i.png')).getByRole('button', { name: 'Extrair OCR' }));
    expect(screen.getByRole('button', { name: 'Lendo OCR...' })).toHaveProperty('disabled', true);
    await act(async () => gate.resolve('linha 1\nlinha 2'));
    expect(screen.getByText('🔍 Texto Extraído (OCR):')).toBeTruthy();
    expect(screen.getByText(/linha 1\s+linha 2/)).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Copiar Texto OCR' }));
    expect(screen.getByRole('button', { name: 'Copiado!' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Ver OCR' }));
    expect(screen.queryByText('🔍 Texto Extraído (OCR):')).toBeNull();
  });

  it('a failed recognition says "Erro no OCR" for 2 s', async () => {
    const { user, rowOf } = await mount({
      fakeTimers: true,
      clips: [image('i')],
      answers: { extract_image_ocr: { reject: 'Não foi possível extrair texto desta imagem no macOS.' } },
    });
    await user.click(within(rowOf('/tmp/norvix-clips/i.png')).getByRole('button', { name: 'Extrair OCR' }));
    expect(await screen.findByRole('button', { name: /Erro no OCR/ })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(screen.getByRole('button', { name: /\+ Print/ })).toBeTruthy();
  });

  it('a capture after a failed recognition keeps "Capturando..." until it ends', async () => {
    const gate = deferred<unknown>();
    const { user, rowOf } = await mount({
      fakeTimers: true,
      clips: [image('i')],
      answers: {
        extract_image_ocr: { reject: 'Não foi possível extrair texto desta imagem no macOS.' },
        save_clipboard_image_for_wsl: () => gate.promise,
      },
    });
    await user.click(within(rowOf('/tmp/norvix-clips/i.png')).getByRole('button', { name: 'Extrair OCR' }));
    expect(await screen.findByRole('button', { name: /Erro no OCR/ })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(1000));
    await user.click(screen.getByRole('button', { name: /Erro no OCR/ }));
    expect(screen.getByRole('button', { name: /Capturando\.\.\./ })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(1500));
    expect(screen.getByRole('button', { name: /Capturando\.\.\./ })).toBeTruthy();
    await act(async () => gate.reject('Nenhuma imagem'));
    expect(screen.getByRole('button', { name: /Sem imagem no Ctrl\+V/ })).toBeTruthy();
  });

  it('"Imagem" puts the pixels back and marks itself', async () => {
    const { user, rowOf, ipc, clipboard } = await mount({ clips: [image('i')] });
    await user.click(within(rowOf('/tmp/norvix-clips/i.png')).getByRole('button', { name: 'Imagem' }));
    await waitFor(() =>
      expect(within(rowOf('/tmp/norvix-clips/i.png')).getByRole('button', { name: 'Imagem' }).className).toContain(
        'emerald',
      ),
    );
    expect(ipc.calls.filter((c) => c.cmd === 'copy_image_file_to_clipboard').map((c) => c.args)).toEqual([
      { windowsPath: '/tmp/norvix-clips/i.png' },
    ]);
    // The text fallback is decided on the copy's answer before the mark is: no write by now is none.
    expect(clipboard.writeText).not.toHaveBeenCalled();
  });

  it('an image file that cannot be copied falls back to its content as text', async () => {
    const { user, rowOf, clipboard } = await mount({
      clips: [image('i', { content: '/mnt/c/clips/i.png', windows_path: 'C:\\clips\\gone.png' })],
      answers: { copy_image_file_to_clipboard: { reject: 'Arquivo de imagem não encontrado.' } },
    });
    await user.click(within(rowOf('/mnt/c/clips/i.png')).getByRole('button', { name: 'Imagem' }));
    await waitFor(() => expect(clipboard.writeText).toHaveBeenCalledWith('/mnt/c/clips/i.png'));
    const row = rowOf('/mnt/c/clips/i.png');
    expect(within(row).getByRole('button', { name: 'Imagem' }).className).not.toContain('emerald');
    expect(within(row).getByRole('button', { name: 'Copiar conteúdo' }).querySelector('.lucide-check')).toBeTruthy();
  });
});

describe('a large library', () => {
  const many = Array.from({ length: 600 }, (_, i) => clip(`c${i + 1}`, { content: `clip ${i + 1}`, pinned: true }));

  it('the popover renders only the rows in view, and the digits still copy by position', async () => {
    const { user, rows, clipboard } = await mount({ clips: many });
    expect(rows().length).toBeGreaterThan(8);
    expect(rows().length).toBeLessThan(40);
    expect(rows()[8].textContent).toMatch(/^9/);
    await user.keyboard('9');
    expect(clipboard.writeText).toHaveBeenLastCalledWith('clip 9');
    await user.type(screen.getByPlaceholderText(SEARCH), 'clip 599');
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(rows()[0].textContent).toContain('clip 599');
  });

  it('a clip of megabytes shows a bounded line and copies whole', async () => {
    const huge = `começo ${'y'.repeat(2_000_000)}`;
    const { user, rows, clipboard } = await mount({ clips: [clip('big', { content: huge, pinned: true })] });
    expect(rows()[0].textContent!.length).toBeLessThan(600);
    await user.click(rows()[0]);
    expect((clipboard.writeText.mock.calls.at(-1)![0] as string).length).toBe(huge.length);
  });
});
