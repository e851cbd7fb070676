import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nativeApi } from '../../src/native/nativeApi';
import { QuickPaste } from '../../src/overlays/QuickPaste';
import { useClipboardStore } from '../../src/stores/clipboardStore';
import { useDockStore } from '../../src/stores/dockStore';
import type { ClipItem } from '../../src/types';
import { loadedClip } from './helpers';

const MASK = '••••••••••••••••••••';

const CLIPS: ClipItem[] = [
  { id: 'build', content: 'npm run build', clip_type: 'code', pinned: true, timestamp: '09:00', shortcut: ';build' },
  {
    id: 'secret',
    content: 'ghp_abcdefghijklmnopqrstuvwxyz',
    clip_type: 'text',
    pinned: false,
    timestamp: '09:01',
    is_sensitive: true,
  },
  {
    id: 'shot',
    content: '/tmp/norvix-clips/clip-1.png',
    clip_type: 'image',
    pinned: false,
    timestamp: '09:02',
    image_preview: 'data:image/png;base64,iVBORw0KGgo=',
    windows_path: '/tmp/norvix-clips/clip-1.png',
  },
  {
    id: 'scan',
    content: '/tmp/norvix-clips/clip-2.png',
    clip_type: 'image',
    pinned: false,
    timestamp: '09:03',
    ocr_text: 'Fatura número 42\nTotal R$ 10',
  },
];

const initialClipboard = useClipboardStore.getState();
const initialDock = useDockStore.getState();

let paste: ReturnType<typeof vi.fn>;
let loadLibrary: ReturnType<typeof vi.fn>;
let syncSystemClipboard: ReturnType<typeof vi.fn>;
let extractOcrForClip: ReturnType<typeof vi.fn>;

beforeEach(() => {
  loadLibrary = vi.fn(async () => {});
  syncSystemClipboard = vi.fn(async () => {});
  extractOcrForClip = vi.fn(async () => 'texto');
  useClipboardStore.setState(
    { ...initialClipboard, clips: CLIPS, isLoaded: true, loadLibrary, syncSystemClipboard, extractOcrForClip },
    true,
  );
  useDockStore.setState(initialDock, true);
  paste = vi.fn(async () => {});
  vi.spyOn(nativeApi, 'pasteIntoActiveApp').mockImplementation(paste);
});

afterEach(() => {
  vi.useRealTimers();
});

function open(onClose = vi.fn()) {
  const view = render(<QuickPaste isOpen onClose={onClose} />);
  return { ...view, onClose, input: screen.getByRole('combobox') as HTMLInputElement };
}

const rows = () => screen.queryAllByRole('option');
const rowTexts = () => rows().map((r) => r.textContent);
const selectedIndex = () => rows().findIndex((r) => r.getAttribute('aria-selected') === 'true');

describe('QuickPaste', () => {
  it('renders nothing while closed', () => {
    render(<QuickPaste isOpen={false} onClose={() => {}} />);
    expect(screen.queryByRole('combobox')).toBeNull();
    expect(loadLibrary).not.toHaveBeenCalled();
  });

  it('on opening loads the library, syncs the clipboard and focuses the search 40 ms later', async () => {
    vi.useFakeTimers();
    const { input } = open();
    expect(loadLibrary).toHaveBeenCalledTimes(1);
    expect(syncSystemClipboard).toHaveBeenCalledTimes(1);
    expect(document.activeElement).not.toBe(input);
    act(() => vi.advanceTimersByTime(40));
    expect(document.activeElement).toBe(input);
    expect(input.getAttribute('data-no-shortcut-expand')).toBe('true');
    expect(input.placeholder).toBe('Quick Paste: busque texto, OCR em imagens ou digite ;atalho + espaço...');
  });

  it('lists every clip in the store order, masks sensitive ones and marks the rows', () => {
    open();
    const texts = rowTexts();
    expect(texts).toHaveLength(4);
    expect(texts[0]).toBe(';buildnpm run build↵ Colar');
    expect(texts[1]).toBe(`${MASK}Alt+2`);
    expect(texts[3]).toContain('OCR');
    expect(screen.queryByText('ghp_abcdefghijklmnopqrstuvwxyz')).toBeNull();
    expect(screen.getByText('Atalho Global:', { exact: false }).textContent).toBe(
      'Atalho Global: Ctrl+Alt+V • Setas navegam • Enter cola',
    );
  });

  it('searches content, recognised text and shortcut; a sensitive clip matches all the same', async () => {
    const user = userEvent.setup();
    const { input } = open();
    await user.type(input, 'GHP_');
    expect(rowTexts()).toEqual([`${MASK}↵ Colar`]);
    await user.clear(input);
    await user.type(input, 'fatura');
    expect(rows()).toHaveLength(1);
    expect(rows()[0].textContent).toContain('clip-2.png');
    await user.clear(input);
    await user.type(input, ';bui');
    expect(rows()).toHaveLength(1);
    await user.clear(input);
    await user.type(input, 'nada disso');
    expect(rows()).toHaveLength(0);
    expect(screen.getByText('Nenhum clip ou texto OCR encontrado')).toBeTruthy();
    expect(screen.getByText('Selecione um item para inspecionar')).toBeTruthy();
  });

  it('pastes a typed shortcut followed by a space at once, in any letter case', async () => {
    const user = userEvent.setup();
    const { input } = open();
    // Pasted in one piece: typed, ";BUILD " would already have pasted on its way.
    await user.click(input);
    await user.paste(';BUILD now ');
    expect(paste).not.toHaveBeenCalled();
    await user.clear(input);
    await user.type(input, ';BUILD ');
    expect(paste).toHaveBeenCalledTimes(1);
    expect(paste).toHaveBeenCalledWith('npm run build');
  });

  it('moves with wrap-around arrows and pastes the selected clip with Enter', async () => {
    const user = userEvent.setup();
    const { input } = open();
    input.focus();
    expect(selectedIndex()).toBe(0);
    await user.keyboard('{ArrowUp}');
    expect(selectedIndex()).toBe(3);
    await user.keyboard('{ArrowDown}');
    expect(selectedIndex()).toBe(0);
    await user.keyboard('{ArrowDown}{ArrowDown}');
    expect(selectedIndex()).toBe(2);
    expect(input.getAttribute('aria-activedescendant')).toBe(rows()[2].id);
    await user.keyboard('{Enter}');
    expect(paste).toHaveBeenCalledWith('/tmp/norvix-clips/clip-1.png');
  });

  it('pastes the d-th clip with Alt+d, but not with Ctrl held, Alt+0 or beyond the list', async () => {
    const user = userEvent.setup();
    const { input } = open();
    input.focus();
    await user.keyboard('{Alt>}0{/Alt}');
    await user.keyboard('{Alt>}5{/Alt}');
    await user.keyboard('{Control>}{Alt>}2{/Alt}{/Control}');
    expect(paste).not.toHaveBeenCalled();
    await user.keyboard('{Alt>}2{/Alt}');
    expect(paste).toHaveBeenCalledWith('ghp_abcdefghijklmnopqrstuvwxyz');
  });

  it('reads its keys wherever the focus is inside it: on "Biblioteca" the arrows move, Enter pastes, Space presses', async () => {
    const openLibrary = vi.spyOn(nativeApi, 'openClipboardLibraryWindow').mockResolvedValue();
    const user = userEvent.setup();
    const { onClose, input } = open();
    // The field takes the focus as the overlay opens; then the button has it (jsdom has no Tab order).
    await waitFor(() => expect(document.activeElement).toBe(input));
    const button = screen.getByRole('button', { name: /Biblioteca/ });
    button.focus();
    await user.keyboard('{ArrowDown}{ArrowDown}');
    expect(selectedIndex()).toBe(2);
    await user.keyboard('{ArrowUp}{ArrowUp}{ArrowUp}');
    expect(selectedIndex()).toBe(3);
    await user.keyboard('{Enter}');
    expect(paste).toHaveBeenCalledWith('/tmp/norvix-clips/clip-2.png');
    expect(openLibrary).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(button);
    await user.keyboard(' ');
    expect(openLibrary).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalled();
  });

  it('with an empty library Enter does nothing and Down keeps index 0', async () => {
    useClipboardStore.setState({ clips: [] });
    const user = userEvent.setup();
    const { input } = open();
    input.focus();
    await user.keyboard('{ArrowDown}{Enter}');
    expect(paste).not.toHaveBeenCalled();
    expect(screen.getByText('Nenhum clip ou texto OCR encontrado')).toBeTruthy();
  });

  it('closes with Escape', async () => {
    const user = userEvent.setup();
    const { input, onClose } = open();
    input.focus();
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows success only after the paste succeeded, then closes 220 ms later', async () => {
    vi.useFakeTimers();
    let answer!: () => void;
    paste.mockImplementation(() => new Promise<void>((resolve) => (answer = resolve)));
    const { onClose } = open();
    act(() => screen.getByRole('button', { name: 'Colar no Aplicativo Ativo' }).click());
    expect(screen.queryByText('Colado com Sucesso!')).toBeNull();
    // One paste in flight at a time.
    act(() => rows()[1].click());
    expect(paste).toHaveBeenCalledTimes(1);
    await act(async () => answer());
    expect(screen.getByText('Colado com Sucesso!')).toBeTruthy();
    act(() => vi.advanceTimersByTime(219));
    expect(onClose).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('after a refused paste shows the reason instead of success, stays open and can paste again', async () => {
    vi.useFakeTimers();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    paste.mockRejectedValueOnce('Falha ao colar no aplicativo ativo no macOS: x');
    const { onClose } = open();
    const button = screen.getByRole('button', { name: 'Colar no Aplicativo Ativo' });
    await act(async () => button.click());
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.queryByText('Colado com Sucesso!')).toBeNull();
    expect(screen.getByRole('alert').textContent).toBe('Falha ao colar no aplicativo ativo no macOS: x');
    expect(onClose).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalled();
    await act(async () => screen.getByRole('button', { name: 'Colar no Aplicativo Ativo' }).click());
    expect(paste).toHaveBeenCalledTimes(2);
    expect(screen.getByText('Colado com Sucesso!')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a closing timer of an earlier opening does not close the overlay opened again', async () => {
    vi.useFakeTimers();
    const onClose = vi.fn();
    const view = render(<QuickPaste isOpen onClose={onClose} />);
    await act(async () => screen.getByRole('button', { name: 'Colar no Aplicativo Ativo' }).click());
    view.rerender(<QuickPaste isOpen={false} onClose={onClose} />);
    view.rerender(<QuickPaste isOpen onClose={onClose} />);
    act(() => vi.advanceTimersByTime(1000));
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('combobox')).toBeTruthy();
    expect(screen.queryByText('Colado com Sucesso!')).toBeNull();
    view.unmount();
    act(() => vi.advanceTimersByTime(1000));
    expect(onClose).not.toHaveBeenCalled();
  });

  it('previews an image with its recognition button, labelled and disabled while it runs', async () => {
    const user = userEvent.setup();
    const { input } = open();
    await user.type(input, 'clip-1');
    expect(document.querySelector('img')?.getAttribute('src')).toBe('data:image/png;base64,iVBORw0KGgo=');
    expect(screen.getByText('Compatível com Terminal WSL')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Extrair Texto da Imagem (OCR)' }));
    expect(extractOcrForClip).toHaveBeenCalledWith('shot');
    act(() => useClipboardStore.setState({ isExtractingOcrId: 'shot' }));
    const running = screen.getByRole('button', { name: 'Extraindo texto via OCR...' }) as HTMLButtonElement;
    expect(running.disabled).toBe(true);
  });

  it('pastes the recognised text with "Colar OCR"', async () => {
    const user = userEvent.setup();
    const { input } = open();
    await user.type(input, 'fatura');
    expect(screen.getByText('🔍 Texto Extraído (OCR)')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Extrair Texto da Imagem (OCR)' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Colar OCR' }));
    expect(paste).toHaveBeenCalledWith('Fatura número 42\nTotal R$ 10');
  });

  it('"Biblioteca" closes the overlay and opens the library window', async () => {
    const openLibrary = vi.spyOn(nativeApi, 'openClipboardLibraryWindow').mockResolvedValue();
    const user = userEvent.setup();
    const { onClose } = open();
    const button = screen.getByRole('button', { name: /Biblioteca/ });
    expect(button.title).toBe('Abrir janela completa da Biblioteca de Clipboard');
    await user.click(button);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(openLibrary).toHaveBeenCalledTimes(1);
  });

  it('a click on the backdrop closes, a click inside the panel does not; hovering selects', async () => {
    const user = userEvent.setup();
    const { onClose } = open();
    await user.hover(rows()[2]);
    expect(selectedIndex()).toBe(2);
    await user.click(screen.getByRole('dialog'));
    expect(onClose).not.toHaveBeenCalled();
    await user.click(screen.getByRole('dialog').parentElement!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows the quick-paste accelerator of the settings in the footer', () => {
    useDockStore.setState({ shortcuts: { ...initialDock.shortcuts, quick_paste: 'Ctrl+Shift+V' } });
    open();
    expect(screen.getByText('Ctrl+Shift+V')).toBeTruthy();
  });

  it('clicking a row pastes it', async () => {
    const user = userEvent.setup();
    open();
    await user.click(rows()[3]);
    await waitFor(() => expect(paste).toHaveBeenCalledWith('/tmp/norvix-clips/clip-2.png'));
  });

  describe('with records as the native side answers them (absent fields null)', () => {
    const PLAIN: ClipItem = {
      id: 'plain',
      content: 'texto fixado',
      clip_type: 'text',
      pinned: true,
      timestamp: '08:00',
    };
    beforeEach(() => useClipboardStore.setState({ clips: [PLAIN, ...CLIPS].map(loadedClip) }));

    it.each([
      ['a shortcut after a pinned plain clip', ';build ', 'npm run build'],
      ['a shortcut that is not found', ';nada ', null],
    ])('%s: typing it pastes what it names, and nothing throws', async (_, typed, pasted) => {
      const thrown: unknown[] = [];
      const onError = (e: ErrorEvent) => thrown.push(e.error);
      window.addEventListener('error', onError);
      try {
        const user = userEvent.setup();
        const { input } = open();
        await user.type(input, typed);
      } finally {
        window.removeEventListener('error', onError);
      }
      expect(thrown).toEqual([]);
      if (pasted === null) expect(paste).not.toHaveBeenCalled();
      else expect(paste).toHaveBeenCalledWith(pasted);
    });

    it('lists, searches and previews them without badges for the null fields', async () => {
      const user = userEvent.setup();
      const { input } = open();
      expect(rowTexts()[0]).toBe('texto fixado↵ Colar');
      await user.type(input, 'fatura');
      expect(rows()).toHaveLength(1);
      expect(screen.getByText('🔍 Texto Extraído (OCR)')).toBeTruthy();
      await user.clear(input);
      await user.type(input, 'clip-2');
      expect(document.querySelector('img')).toBeNull();
    });
  });

  it('after a reload shortens the list under the selection, the first clip is selected and Enter pastes it', async () => {
    const user = userEvent.setup();
    const { input } = open();
    input.focus();
    await user.keyboard('{ArrowUp}');
    expect(selectedIndex()).toBe(3);
    act(() => useClipboardStore.setState({ clips: CLIPS.slice(0, 2) }));
    expect(selectedIndex()).toBe(0);
    expect(input.getAttribute('aria-activedescendant')).toBe(rows()[0].id);
    await user.keyboard('{Enter}');
    expect(paste).toHaveBeenCalledWith('npm run build');
  });
});

describe('QuickPaste over a large library', () => {
  const many = (n: number): ClipItem[] =>
    Array.from({ length: n }, (_, i) => ({
      id: `c${i + 1}`,
      content: `clip ${i + 1}`,
      clip_type: 'text',
      pinned: true,
      timestamp: '10:00',
    }));

  it('renders only the rows in view; Up wraps to the last clip, renders it and Enter pastes it', async () => {
    useClipboardStore.setState({ clips: many(1000) });
    const user = userEvent.setup();
    const { input } = open();
    input.focus();
    expect(rows().length).toBeLessThan(40);
    expect(rows()[0].getAttribute('aria-setsize')).toBe('1000');
    await user.keyboard('{ArrowUp}');
    const last = screen.getByRole('option', { selected: true });
    expect(last.textContent).toBe('clip 1000↵ Colar');
    expect(last.getAttribute('aria-posinset')).toBe('1000');
    expect(input.getAttribute('aria-activedescendant')).toBe(last.id);
    await user.keyboard('{Enter}');
    expect(paste).toHaveBeenCalledWith('clip 1000');
  });

  it('Alt+9 pastes the ninth clip and a search finds a clip far down the list', async () => {
    useClipboardStore.setState({ clips: many(1000) });
    const user = userEvent.setup();
    const { input } = open();
    input.focus();
    await user.keyboard('{Alt>}9{/Alt}');
    expect(paste).toHaveBeenCalledWith('clip 9');
    await user.type(input, 'clip 999');
    expect(rowTexts()).toEqual(['clip 999↵ Colar']);
  });

  it('a clip of megabytes shows a bounded line and preview, and pastes whole', async () => {
    const huge = `${'início '}${'x'.repeat(3_000_000)}`;
    useClipboardStore.setState({ clips: [{ ...CLIPS[0], shortcut: undefined, content: huge }] });
    const user = userEvent.setup();
    const { input } = open();
    input.focus();
    expect(rows()[0].textContent!.length).toBeLessThan(600);
    const preview = screen.getByText(/^início x+$/, { selector: 'div' });
    expect(preview.textContent!.length).toBeLessThanOrEqual(20_000);
    await user.keyboard('{Enter}');
    expect((paste.mock.calls[0][0] as string).length).toBe(huge.length);
  });
});
