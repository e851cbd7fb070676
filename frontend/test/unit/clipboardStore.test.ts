import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SavedClipboardLibrary } from '../../src/native/contract';
import type { ClipCollection, ClipItem } from '../../src/types';
import { deferred, fakeIpc, loadPage, removeClipboard, stubClipboard, turn, until } from './helpers';

const clip = (id: string, extra: Partial<ClipItem> = {}): ClipItem => ({
  id,
  content: `text ${id}`,
  clip_type: 'text',
  pinned: false,
  timestamp: '09:00',
  ...extra,
});

const NOW = new Date(2024, 0, 2, 14, 5, 0);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
});

// The shell's read answers what the stubbed clipboard holds (null without one; a refusal rejects).
const shellRead = () => (navigator.clipboard ? navigator.clipboard.readText() : null);

async function store(answers: Record<string, unknown> = {}, clips: ClipItem[] = []) {
  const ipc = fakeIpc({ 'plugin:clipboard-manager|read_text': shellRead, ...answers });
  const page = await loadPage(ipc);
  const s = page.useClipboardStore;
  s.setState({ clips, collections: [{ id: 'col1', name: 'Um', color: '#fff' }], isLoaded: true, isFromFile: true });
  const saveArgs = () =>
    ipc.calls
      .filter((c) => c.cmd === 'save_clipboard_library')
      .map((c) => c.args as { data: { clips: ClipItem[] }; revision?: number });
  const saves = () => saveArgs().map((a) => a.data);
  // The library revision each save named.
  const revisions = () => saveArgs().map((a) => a.revision);
  return { ipc, s, saves, revisions, ids: () => s.getState().clips.map((c) => c.id) };
}

describe('loadLibrary', () => {
  it('replaces both lists, trimmed, and marks the store loaded', async () => {
    const clips = [clip('a'), clip('p', { pinned: true })];
    const collections = [{ id: 'x', name: 'X', color: '#000' }];
    const { s, saves } = await store({ load_clipboard_library: { clips, collections } });
    await s.getState().loadLibrary();
    expect(s.getState()).toMatchObject({ clips: [clips[1], clips[0]], collections, isLoaded: true });
    expect(saves()).toEqual([]);
  });

  it('an unusable reply only marks the store loaded', async () => {
    const { s } = await store({ load_clipboard_library: null }, [clip('keep')]);
    await s.getState().loadLibrary();
    expect(s.getState()).toMatchObject({ isLoaded: true, clips: [clip('keep')] });
    expect(console.error).toHaveBeenCalledWith('Erro ao carregar biblioteca de clipboard:', expect.any(Error));
  });

  it('a clip type of a newer build is kept and written back unchanged by the next save', async () => {
    const audio = { ...clip('a'), clip_type: 'audio' };
    const { s, saves } = await store({ load_clipboard_library: { clips: [audio, clip('b')], collections: [] } });
    await s.getState().loadLibrary();
    await s.getState().togglePinClip('b');
    expect(saves()[0].clips.find((c) => c.id === 'a')).toEqual(audio);
  });

  it('a reload shares what did not change: an equal library is the same list, a changed clip the new record', async () => {
    let library = {
      clips: [clip('p', { pinned: true }), clip('a')],
      collections: [{ id: 'x', name: 'X', color: '#000' }],
    };
    // Each reply is a fresh copy, as one read from the native side.
    const { s } = await store({ load_clipboard_library: () => structuredClone(library) });
    await s.getState().loadLibrary();
    const first = s.getState();
    await s.getState().loadLibrary();
    expect(s.getState().clips).toBe(first.clips);
    expect(s.getState().collections).toBe(first.collections);

    library = { ...library, clips: [library.clips[0], clip('a', { content: 'novo' })] };
    await s.getState().loadLibrary();
    const { clips } = s.getState();
    expect(clips[0]).toBe(first.clips[0]);
    expect(clips[1]).toEqual(clip('a', { content: 'novo' }));
    expect(s.getState().collections).toBe(first.collections);
  });

  it('absent lists read as empty', async () => {
    const { s } = await store({ load_clipboard_library: {} }, [clip('old')]);
    await s.getState().loadLibrary();
    expect(s.getState()).toMatchObject({ clips: [], collections: [], isLoaded: true });
  });
});

describe('inside the shell, only a library loaded from its file is ever saved', () => {
  const mine = { clips: [clip('mine', { pinned: true })], collections: [] };
  // The ways a change reaches the store: each would save the whole library.
  const changes: Array<[string, (s: Awaited<ReturnType<typeof store>>['s']) => Promise<unknown>]> = [
    ['addCustomClip', (s) => s.getState().addCustomClip({ content: 'novo' })],
    ['togglePinClip', (s) => s.getState().togglePinClip('clip-default-2')],
    ['removeClip', (s) => s.getState().removeClip('clip-default-1')],
    ['addCollection', (s) => s.getState().addCollection('Nova', '#fff')],
  ];

  it.each(changes)(
    '%s after a failed load changes and saves nothing, and asks for the file again',
    async (_n, change) => {
      const { s, ipc, saves } = await store({
        load_clipboard_library: { reject: 'command load_clipboard_library lost its reply' },
      });
      s.setState({ clips: [], collections: [], isLoaded: false, isFromFile: false });
      await s.getState().loadLibrary();
      // The stand-in is shown, as a browser would show it.
      expect(s.getState()).toMatchObject({ isLoaded: true, isFromFile: false });
      expect(s.getState().clips.map((c) => c.id)).toContain('clip-default-1');
      const shown = s.getState().clips;

      ipc.answers.load_clipboard_library = mine;
      await expect(change(s)).rejects.toThrow('ainda não foi carregada');
      expect(saves()).toEqual([]);
      // The page asked again and now holds the user's library, which it may change.
      await until(() => expect(s.getState()).toMatchObject({ clips: mine.clips, isFromFile: true }));
      expect(shown).not.toEqual(s.getState().clips);
      await s.getState().addCustomClip({ content: 'agora sim' });
      expect(saves().map((d) => d.clips.map((c) => c.content))).toEqual([['agora sim', 'text mine']]);
    },
  );

  it('a clipboard text before any load from the file is not saved', async () => {
    stubClipboard('copiado');
    const { s, saves } = await store({ load_clipboard_library: { reject: 'falhou' } });
    s.setState({ clips: [], isLoaded: true, isFromFile: false });
    await s.getState().syncSystemClipboard();
    expect(saves()).toEqual([]);
  });

  it('a failed reload keeps the copy loaded from the file, and changes to it are saved', async () => {
    const { s, ipc, saves } = await store({ load_clipboard_library: mine });
    await s.getState().loadLibrary();
    ipc.answers.load_clipboard_library = { reject: 'command load_clipboard_library lost its reply' };
    await s.getState().loadLibrary();
    expect(s.getState()).toMatchObject({ clips: mine.clips, isFromFile: true });
    await s.getState().togglePinClip('mine');
    expect(saves()).toHaveLength(1);
    expect(saves()[0].clips[0]).toMatchObject({ id: 'mine', pinned: false });
  });

  it('outside the shell the browser copy is the library, and changes to it are kept', async () => {
    const page = await loadPage();
    const s = page.useClipboardStore;
    await s.getState().loadLibrary();
    await s.getState().addCustomClip({ content: 'no navegador' });
    expect(window.localStorage.getItem('norvix_clipboard_library')).toContain('no navegador');
  });
});

describe('loadLibrary replies out of order', () => {
  it.each([
    ['an older load answering last', ['load', 'event', 'load'], [1, 0], 'second'],
    ['a load outdated by a change made after it began', ['load', 'change'], [0], 'changed'],
  ])('%s is not applied', async (_name, steps, answerOrder, expected) => {
    const replies = [deferred<unknown>(), deferred<unknown>()];
    let n = 0;
    const { s } = await store({ load_clipboard_library: () => replies[n++].promise }, [clip('old')]);
    const pending: Promise<void>[] = [];
    for (const step of steps) {
      if (step === 'load') pending.push(s.getState().loadLibrary());
      // Another window's save: the load on its way read the file before it.
      else if (step === 'event')
        void s.getState().applySavedLibrary({ clips: [clip('event')], collections: [], revision: 2, saved_by: 'x' });
      else pending.push(s.getState().updateClip('old', { content: 'changed' }));
      // Loads asked within one turn share one reply.
      await turn();
    }
    const answers = [
      { clips: [clip('first', { content: 'first' })] },
      { clips: [clip('second', { content: 'second' })] },
    ];
    // Each load runs to its end before the next answer: the i-th answer is the i-th load's.
    for (const i of answerOrder) {
      replies[i].resolve({ ...answers[i], collections: [] });
      await pending[i];
    }
    await Promise.all(pending);
    expect(s.getState().clips.map((c) => c.content)).toEqual([expected]);
  });
});

describe('loadLibrary asked for more than once', () => {
  it.each([
    // Two listeners of one event, or the dock window and its widget after the first paint.
    ['twice in one turn of the page: one request', ['load', 'load'], 1],
    // Quick paste opened while the page's first load is on its way.
    ['again while the first is on its way: one request', ['load', 'turn', 'load'], 1],
    ['again after the first has answered: two requests', ['load', 'answer', 'load'], 2],
    ['with a change between them, in one turn: two requests', ['load', 'change', 'load'], 2],
  ])('%s', async (_name, steps, requests) => {
    const reply = deferred<unknown>();
    const { s, ipc } = await store({ load_clipboard_library: () => reply.promise }, [clip('old')]);
    const pending: Promise<void>[] = [];
    for (const step of steps) {
      if (step === 'load') pending.push(s.getState().loadLibrary());
      else if (step === 'change') void s.getState().updateClip('old', { content: 'changed' });
      else if (step === 'answer') {
        reply.resolve({ clips: [clip('new')], collections: [] });
        await Promise.all(pending);
      } else await turn();
    }
    reply.resolve({ clips: [clip('new')], collections: [] });
    await Promise.all(pending);
    expect(ipc.calls.filter((c) => c.cmd === 'load_clipboard_library')).toHaveLength(requests);
    expect(s.getState().clips.map((c) => c.id)).toEqual(['new']);
  });
});

describe('syncSystemClipboard', () => {
  it.each([
    { name: 'empty after trimming', text: ' \n\t ', taken: false },
    { name: '7,999 characters', text: 'a'.repeat(7999), taken: true },
    { name: '7,999 characters after trimming', text: `  ${'a'.repeat(7999)}\n`, taken: true },
    { name: '8,000 characters', text: 'a'.repeat(8000), taken: false },
    { name: '7,999 characters outside the basic plane', text: '😀'.repeat(7999), taken: true },
    { name: '8,000 characters outside the basic plane', text: '😀'.repeat(8000), taken: false },
  ])('bounds: $name', async ({ text, taken }) => {
    stubClipboard(text);
    const { s, saves } = await store();
    await s.getState().syncSystemClipboard();
    expect(s.getState().clips).toHaveLength(taken ? 1 : 0);
    expect(saves()).toHaveLength(taken ? 1 : 0);
  });

  it('reads through the shell inside it, and through the webview outside it', async () => {
    const { clipboard } = stubClipboard('da webview');
    const inside = await store({ 'plugin:clipboard-manager|read_text': 'de um terminal' });
    await inside.s.getState().syncSystemClipboard();
    expect(inside.s.getState().clips.map((c) => c.content)).toEqual(['de um terminal']);
    expect(clipboard.readText).not.toHaveBeenCalled();

    const page = await loadPage();
    page.useClipboardStore.setState({ isLoaded: true });
    await page.useClipboardStore.getState().syncSystemClipboard();
    expect(page.useClipboardStore.getState().clips.map((c) => c.content)).toEqual(['da webview']);
  });

  it('takes nothing before the library has loaded, so no save can replace the file with one clip', async () => {
    stubClipboard('novo');
    const { s, saves } = await store();
    s.setState({ isLoaded: false });
    await s.getState().syncSystemClipboard();
    expect(s.getState().clips).toEqual([]);
    expect(saves()).toEqual([]);
  });

  it('adds a new text first, classified, with a fresh id and time', async () => {
    stubClipboard('  git status  ');
    const { s, saves } = await store({}, [clip('a')]);
    await s.getState().syncSystemClipboard();
    expect(s.getState().clips[0]).toEqual({
      id: `clip-${NOW.getTime()}`,
      content: 'git status',
      clip_type: 'code',
      pinned: false,
      timestamp: '14:05',
      is_sensitive: false,
    });
    expect(saves()).toEqual([{ clips: s.getState().clips, collections: s.getState().collections }]);
  });

  it('does nothing without a clipboard interface or when reading is refused', async () => {
    removeClipboard();
    const { s, saves } = await store();
    await s.getState().syncSystemClipboard();
    const { box } = stubClipboard('x');
    box.refuse = true;
    await s.getState().syncSystemClipboard();
    expect(s.getState().clips).toEqual([]);
    expect(saves()).toEqual([]);
    expect(console.error).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'the first clip', clips: [clip('p', { pinned: true, content: 'same' }), clip('h')] },
    { name: 'the first clip that is not pinned', clips: [clip('p', { pinned: true }), clip('h', { content: 'same' })] },
    {
      name: 'the newest history clip behind a snippet',
      clips: [clip('p', { pinned: true }), clip('s', { shortcut: ';s' }), clip('h', { content: 'same' })],
    },
  ])('copying again the text of $name changes nothing', async ({ clips }) => {
    stubClipboard('same');
    const { s, saves } = await store({}, clips);
    await s.getState().syncSystemClipboard();
    expect(s.getState().clips).toBe(clips);
    expect(saves()).toEqual([]);
  });

  it('moves an older clip to the front of its group with its id, pin, shortcut and collection', async () => {
    stubClipboard('old');
    const older = clip('o', {
      content: 'old',
      pinned: true,
      shortcut: ';o',
      collection_id: 'col1',
      ocr_text: 'n',
      clip_type: 'code',
    });
    const { s, ids } = await store({}, [clip('p', { pinned: true }), clip('h'), older]);
    await s.getState().syncSystemClipboard();
    expect(ids()).toEqual(['o', 'p', 'h']);
    expect(s.getState().clips[0]).toEqual({ ...older, timestamp: '14:05', is_sensitive: false });
  });

  it('collapses plain duplicates into one but never drops pinned clips or snippets', async () => {
    stubClipboard('dup');
    const clips = [
      clip('h1'),
      clip('d1', { content: 'dup' }),
      clip('d2', { content: 'dup' }),
      clip('pin', { content: 'dup', pinned: true }),
      clip('snip', { content: 'dup', shortcut: ';d' }),
    ];
    const { s, ids } = await store({}, clips);
    await s.getState().syncSystemClipboard();
    expect(ids()).toEqual(['pin', 'snip', 'd1', 'h1']);
    expect(s.getState().clips.filter((c) => c.content === 'dup')).toHaveLength(3);
  });

  it('a pinned duplicate that matches first is moved, the other copies of the user stay', async () => {
    stubClipboard('dup');
    const clips = [
      clip('s', { shortcut: ';x' }),
      clip('h'),
      clip('pin', { content: 'dup', pinned: true }),
      clip('d', { content: 'dup' }),
    ];
    const { s, ids } = await store({}, clips);
    await s.getState().syncSystemClipboard();
    expect(ids()).toEqual(['pin', 's', 'h']);
  });

  it('the 51st history clip drops the oldest; kept clips stay first', async () => {
    stubClipboard('new');
    const history = Array.from({ length: 50 }, (_, i) => clip(`h${i}`));
    const { s, ids } = await store({}, [clip('p', { pinned: true }), ...history]);
    await s.getState().syncSystemClipboard();
    expect(ids()).toHaveLength(51);
    expect(ids().slice(0, 2)).toEqual(['p', `clip-${NOW.getTime()}`]);
    expect(ids()).not.toContain('h49');
  });

  it('reads the library after the clipboard answers, so a clip added meanwhile stays', async () => {
    const { clipboard } = stubClipboard();
    const gate = deferred<string>();
    clipboard.readText.mockReturnValueOnce(gate.promise);
    const { s } = await store();
    const sync = s.getState().syncSystemClipboard();
    await s.getState().addCustomClip({ content: 'meanwhile', pinned: false });
    gate.resolve('copied');
    await sync;
    expect(s.getState().clips.map((c) => c.content)).toEqual(['copied', 'meanwhile']);
  });
});

describe('captureImageFromClipboard', () => {
  const capture = {
    windows_path: '/tmp/norvix-clips/clip-1.png',
    wsl_path: '/tmp/norvix-clips/clip-1.png',
    data_url: '',
    dimensions: '',
  };

  // jsdom's Blob has no text().
  const blobText = (blob: Blob) =>
    new Promise<string>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.readAsText(blob);
    });

  /** An engine with ClipboardItem: records each write and what its text item came to. */
  function stubItemClipboard() {
    const { box, clipboard } = stubClipboard();
    class FakeItem {
      constructor(readonly items: Record<string, Promise<Blob>>) {}
    }
    vi.stubGlobal('ClipboardItem', FakeItem);
    const written: string[] = [];
    const items: FakeItem[] = [];
    const write = vi.fn(async ([item]: FakeItem[]) => {
      items.push(item);
      box.text = await blobText(await item.items['text/plain']);
      written.push(box.text);
    });
    Object.assign(clipboard, { write });
    return { clipboard, write, written, items };
  }
  afterEach(() => vi.unstubAllGlobals());

  it('adds the image clip, puts its path on the clipboard and drops clips of the same path', async () => {
    const { clipboard } = stubClipboard();
    const { s, saves, ids } = await store({ save_clipboard_image_for_wsl: capture }, [
      clip('a', { wsl_path: capture.wsl_path }),
      clip('b', { content: capture.wsl_path }),
      clip('c'),
    ]);
    const made = await s.getState().captureImageFromClipboard();
    expect(made).toEqual({
      id: `clip-img-${NOW.getTime()}`,
      content: capture.wsl_path,
      clip_type: 'image',
      pinned: false,
      timestamp: '14:05',
      windows_path: capture.windows_path,
      wsl_path: capture.wsl_path,
      dimensions: 'PNG',
    });
    expect(clipboard.writeText).toHaveBeenCalledWith(capture.wsl_path);
    expect(ids()).toEqual([made.id, 'c']);
    expect(saves()).toHaveLength(1);
  });

  it('keeps the preview and size when the shell gives them', async () => {
    stubClipboard();
    const { s } = await store({
      save_clipboard_image_for_wsl: { ...capture, data_url: 'data:image/png;base64,AA', dimensions: '2x3' },
    });
    const made = await s.getState().captureImageFromClipboard();
    expect(made).toMatchObject({ image_preview: 'data:image/png;base64,AA', dimensions: '2x3' });
  });

  it('with ClipboardItem, starts the write before the capture answers and writes the path', async () => {
    const { clipboard, write, written } = stubItemClipboard();
    const gate = deferred<typeof capture>();
    const { s, ids } = await store({ save_clipboard_image_for_wsl: () => gate.promise });
    const run = s.getState().captureImageFromClipboard();
    // Still inside the click: the write has begun although the capture has not answered.
    expect(write).toHaveBeenCalledTimes(1);
    gate.resolve(capture);
    const made = await run;
    await until(() => expect(written).toEqual([capture.wsl_path]));
    expect(clipboard.writeText).not.toHaveBeenCalled();
    expect(ids()).toEqual([made.id]);
  });

  it('quick captures, each write replaced by the next before it lands, are all kept in order', async () => {
    const { write } = stubItemClipboard();
    // The engine lets a newer write replace one whose data is still to come.
    write.mockRejectedValue(new DOMException('replaced', 'AbortError'));
    let n = 0;
    const { s, ids, saves } = await store({
      save_clipboard_image_for_wsl: () => {
        n += 1;
        return { ...capture, windows_path: `/tmp/c${n}.png`, wsl_path: `/tmp/c${n}.png` };
      },
    });
    const made: ClipItem[] = [];
    for (let i = 1; i <= 3; i++) {
      vi.setSystemTime(NOW.getTime() + i);
      made.push(await s.getState().captureImageFromClipboard());
    }
    expect(ids()).toEqual(made.map((c) => c.id).reverse());
    expect(saves()).toHaveLength(3);
  });

  it('a capture that finds no picture fails as such and changes nothing', async () => {
    const { write, items } = stubItemClipboard();
    const { s, saves } = await store({ save_clipboard_image_for_wsl: { reject: 'Nenhuma imagem' } }, [clip('a')]);
    const failure = await s
      .getState()
      .captureImageFromClipboard()
      .catch((e: unknown) => e);
    expect(failure).toMatchObject({ name: 'NoImageFound', message: 'Nenhuma imagem' });
    expect(s.getState().clips).toEqual([clip('a')]);
    expect(saves()).toEqual([]);
    expect(write).toHaveBeenCalledTimes(1);
    // WebKit would write a text or Blob reason as the item's data: only an Error reaches it.
    await expect(items[0].items['text/plain']).rejects.toBeInstanceOf(Error);
  });

  it('a capture whose save is refused passes the reason on, takes the clip back and puts the picture back on the clipboard', async () => {
    const { written } = stubItemClipboard();
    const tooLarge = 'Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com 3 MB, acima do limite';
    const { s, ipc } = await store(
      {
        save_clipboard_image_for_wsl: capture,
        save_clipboard_library: { reject: tooLarge },
        copy_image_file_to_clipboard: null,
      },
      [clip('a')],
    );
    const failure = await s
      .getState()
      .captureImageFromClipboard()
      .catch((e: unknown) => e);
    expect(failure).toBe(tooLarge);
    expect(s.getState().clips).toEqual([clip('a')]);
    await until(() =>
      expect(ipc.calls.filter((c) => c.cmd === 'copy_image_file_to_clipboard').map((c) => c.args)).toEqual([
        { windowsPath: capture.windows_path },
      ]),
    );
    expect(written).toEqual([capture.wsl_path]);
  });

  it('the clip is kept when the clipboard cannot take its path', async () => {
    removeClipboard();
    const { s, saves, ids } = await store({ save_clipboard_image_for_wsl: capture }, [clip('a')]);
    const made = await s.getState().captureImageFromClipboard();
    expect(ids()).toEqual([made.id, 'a']);
    expect(saves()).toHaveLength(1);
  });
});

describe('extractOcrForClip', () => {
  it('recognises the image at the windows path, else the content, and saves the text', async () => {
    const { ipc, s, saves } = await store({ extract_image_ocr: 'olá' }, [
      clip('i1', { clip_type: 'image', content: '/a.png', windows_path: 'C:\\a.png' }),
      clip('i2', { clip_type: 'image', content: '/b.png' }),
    ]);
    const run = s.getState().extractOcrForClip('i1');
    expect(s.getState().isExtractingOcrId).toBe('i1');
    expect(await run).toBe('olá');
    await s.getState().extractOcrForClip('i2');
    expect(ipc.calls.filter((c) => c.cmd === 'extract_image_ocr').map((c) => c.args)).toEqual([
      { windowsPath: 'C:\\a.png' },
      { windowsPath: '/b.png' },
    ]);
    expect(s.getState().clips.map((c) => c.ocr_text)).toEqual(['olá', 'olá']);
    expect(s.getState().isExtractingOcrId).toBeNull();
    expect(saves()).toHaveLength(2);
  });

  it('an unknown id fails with "Item não encontrado"; a failed recognition is passed on', async () => {
    const { s, saves } = await store(
      { extract_image_ocr: { reject: 'Não foi possível extrair texto desta imagem no macOS.' } },
      [clip('i')],
    );
    await expect(s.getState().extractOcrForClip('nope')).rejects.toThrow('Item não encontrado');
    await expect(s.getState().extractOcrForClip('i')).rejects.toBe(
      'Não foi possível extrair texto desta imagem no macOS.',
    );
    expect(s.getState().isExtractingOcrId).toBeNull();
    expect(saves()).toEqual([]);
  });

  it('keeps changes made while the recognition ran', async () => {
    const gate = deferred<string>();
    const { s } = await store({ extract_image_ocr: () => gate.promise }, [
      clip('i', { clip_type: 'image' }),
      clip('gone'),
    ]);
    const run = s.getState().extractOcrForClip('i');
    await s.getState().removeClip('gone');
    await s.getState().togglePinClip('i');
    gate.resolve('texto');
    await run;
    expect(s.getState().clips).toEqual([clip('i', { clip_type: 'image', pinned: true, ocr_text: 'texto' })]);
  });
});

describe('editing the library', () => {
  it('addCustomClip puts a pinned clip first, classifies it and keeps only given keys', async () => {
    const { s } = await store({}, [clip('a')]);
    await s.getState().addCustomClip({ content: ' #fff ', shortcut: '  ;w  ', collection_id: 'col1' });
    await s
      .getState()
      .addCustomClip({ content: 'plain', clip_type: 'code', pinned: false, shortcut: '   ', ocr_text: 'nota' });
    const [snippet, plain] = s.getState().clips;
    expect(snippet).toEqual({
      id: `clip-${NOW.getTime()}`,
      content: ' #fff ',
      clip_type: 'color',
      pinned: true,
      timestamp: '14:05',
      is_sensitive: false,
      shortcut: ';w',
      collection_id: 'col1',
    });
    expect(plain).toEqual({
      id: `clip-${NOW.getTime()}`,
      content: 'plain',
      clip_type: 'code',
      pinned: false,
      timestamp: '14:05',
      is_sensitive: false,
      ocr_text: 'nota',
    });
  });

  it('updateClip and togglePinClip re-trim; removeClip and clearUnpinnedClips remove', async () => {
    const { s, ids, saves } = await store({}, [clip('a'), clip('b'), clip('c', { shortcut: ';c' })]);
    await s.getState().updateClip('b', { shortcut: ';b' });
    expect(ids()).toEqual(['b', 'c', 'a']);
    await s.getState().togglePinClip('a');
    expect(ids()).toEqual(['b', 'c', 'a']);
    await s.getState().togglePinClip('a');
    await s.getState().clearUnpinnedClips();
    expect(ids()).toEqual(['b', 'c']);
    await s.getState().removeClip('c');
    expect(ids()).toEqual(['b']);
    expect(saves()).toHaveLength(5);
  });

  it('updateClip takes off the keys its patch gives as undefined', async () => {
    const { s, saves } = await store({}, [clip('a', { shortcut: ';a', collection_id: 'col1', ocr_text: 'n' })]);
    await s.getState().updateClip('a', { shortcut: undefined, collection_id: undefined, ocr_text: '' });
    expect(s.getState().clips[0]).toEqual(clip('a', { ocr_text: '' }));
    expect(Object.keys(saves().at(-1)!.clips[0])).not.toContain('shortcut');
  });

  it('collections: added with a trimmed name; removing one takes it off its clips', async () => {
    const { s, saves } = await store({}, [clip('a', { collection_id: 'col1' }), clip('b', { collection_id: 'other' })]);
    await s.getState().addCollection('  Nova  ', '#123456');
    expect(s.getState().collections.at(-1)).toEqual({ id: `col-${NOW.getTime()}`, name: 'Nova', color: '#123456' });
    await s.getState().removeCollection('col1');
    expect(s.getState().collections.map((c) => c.id)).toEqual([`col-${NOW.getTime()}`]);
    expect(s.getState().clips[0]).not.toHaveProperty('collection_id');
    expect(s.getState().clips[1].collection_id).toBe('other');
    expect(saves().at(-1)).toEqual({ clips: s.getState().clips, collections: s.getState().collections });
  });
});

describe('two windows, one library', () => {
  it('a save names the revision of the copy it was made on and is never sent again nor followed by a load', async () => {
    const native = nativeLibrary([clip('a'), clip('b')]);
    const { s, ipc, revisions } = await store(native.answers);
    await s.getState().loadLibrary();
    native.otherSaves((c) => [clip('other'), ...c]);
    await Promise.all([s.getState().togglePinClip('a'), s.getState().removeClip('b')]);
    // The native side merged both into the other window's library; the page asked nothing more.
    expect(revisions()).toEqual([1, 1]);
    expect(ipc.calls.filter((c) => c.cmd === 'load_clipboard_library')).toHaveLength(1);
    expect(native.file.data.clips).toEqual([clip('other'), { ...clip('a'), pinned: true }]);
  });

  it('takes up the library its own merged save wrote once no later save of its own is on its way', async () => {
    const native = nativeLibrary([clip('a')]);
    const { s, ipc } = await store(native.answers);
    await s.getState().loadLibrary();
    native.otherSaves((c) => [clip('other'), ...c]);
    native.emit = (saved) => void s.getState().applySavedLibrary(saved);
    const held = deferred<null>();
    native.hold = held.promise;
    const first = s.getState().togglePinClip('a');
    const second = s.getState().addCustomClip({ content: 'novo' });
    await second;
    // The first save still waits for its reply: the page keeps its own copy meanwhile.
    expect(s.getState().clips.map((c) => c.id)).toEqual([`clip-${NOW.getTime()}`, 'a']);
    held.resolve(null);
    await first;
    expect(
      s
        .getState()
        .clips.map((c) => c.id)
        .sort(),
    ).toEqual(['a', `clip-${NOW.getTime()}`, 'other']);
    expect(s.getState().clips.find((c) => c.id === 'a')?.pinned).toBe(true);
    await s.getState().removeClip('other');
    expect(ipc.calls.at(-1)?.args).toMatchObject({ revision: 4 });
  });

  it('takes up another window’s saved library from the event without loading it; its own event changes nothing', async () => {
    const native = nativeLibrary([clip('a')]);
    const { s, ipc } = await store(native.answers);
    await s.getState().loadLibrary();
    const loads = () => ipc.calls.filter((c) => c.cmd === 'load_clipboard_library').length;
    await s.getState().applySavedLibrary({
      clips: [clip('a'), clip('b')],
      collections: [],
      revision: 5,
      saved_by: 'clipboard-library',
    });
    expect(s.getState().clips.map((c) => c.id)).toEqual(['a', 'b']);
    // This window's own save: its copy may already hold a later change.
    await s.getState().applySavedLibrary({ clips: [], collections: [], revision: 6, saved_by: 'main' });
    expect(s.getState().clips.map((c) => c.id)).toEqual(['a', 'b']);
    expect(loads()).toBe(1);
    await s.getState().removeClip('b');
    expect(ipc.calls.at(-1)?.args).toMatchObject({ revision: 6 });
    // A payload without a revision (an older dock) is read from the file.
    await s.getState().applySavedLibrary({ clips: [], collections: [] });
    expect(loads()).toBe(2);
  });

  it('a save the dock could not read back is refused: the change is taken back without a load, the reason reaches the caller', async () => {
    const tooLarge =
      'Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com 300 MB, acima do limite de 256 MB que o ' +
      'Norvix Dock consegue ler; remova algumas imagens ou clipes e tente de novo.';
    const native = nativeLibrary([clip('a')]);
    const { s, ipc } = await store({ ...native.answers, save_clipboard_library: { reject: tooLarge } });
    window.localStorage.removeItem('norvix_clipboard_library');
    await s.getState().loadLibrary();
    await expect(s.getState().addCustomClip({ content: 'grande' })).rejects.toBe(tooLarge);
    expect(s.getState().clips).toEqual([clip('a')]);
    expect(ipc.calls.filter((c) => c.cmd === 'load_clipboard_library')).toHaveLength(1);
    // Not kept in browser storage either: inside the shell nothing reads it back.
    expect(window.localStorage.getItem('norvix_clipboard_library')).toBeNull();
  });
});

/**
 * The native library as two windows see it: this page is "main"; `otherSaves` is a save by the
 * library window. A save based on an older copy is merged as the native side does for these
 * cases: clips the other window added stand first, this window's clips follow as it sent them.
 * `hold` keeps the next save's reply back until it settles.
 */
function nativeLibrary(clips: ClipItem[]) {
  const file = { data: { clips, collections: [] as ClipCollection[] }, revision: 1 };
  const handed = new Map<number, string[]>([[1, clips.map((c) => c.id)]]);
  const control: { hold: Promise<unknown> | null; emit: ((saved: SavedClipboardLibrary) => void) | null } = {
    hold: null,
    emit: null,
  };
  const answers = {
    load_clipboard_library: () => structuredClone({ ...file.data, revision: file.revision }),
    save_clipboard_library: async (args: Record<string, unknown>) => {
      const based = args.revision as number | undefined;
      const data = structuredClone(args.data) as typeof file.data;
      if (based !== undefined && based !== file.revision) {
        const known = new Set([...(handed.get(based) ?? []), ...data.clips.map((c) => c.id)]);
        data.clips = [...file.data.clips.filter((c) => !known.has(c.id)), ...data.clips];
      }
      file.data = data;
      file.revision += 1;
      handed.set(
        file.revision,
        data.clips.map((c) => c.id),
      );
      // The event goes before the reply, as the native side sends it.
      control.emit?.({
        ...structuredClone(data),
        revision: file.revision,
        saved_by: 'main',
        merged: based !== undefined && based !== file.revision - 1,
      });
      const hold = control.hold;
      control.hold = null;
      if (hold) await hold;
      return null;
    },
  };
  const otherSaves = (change: (c: ClipItem[]) => ClipItem[]) => {
    file.data = { ...file.data, clips: change(file.data.clips) };
    file.revision += 1;
    handed.set(
      file.revision,
      file.data.clips.map((c) => c.id),
    );
  };
  return {
    file,
    answers,
    otherSaves,
    set hold(p: Promise<unknown>) {
      control.hold = p;
    },
    set emit(f: (saved: SavedClipboardLibrary) => void) {
      control.emit = f;
    },
  };
}
