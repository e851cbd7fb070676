import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AsSent, ClipboardLibraryData, ClipItem } from '../../src/types';
import { deferred, fakeIpc, type IpcAnswer, loadedClip, loadPage, stubClipboard } from './helpers';
import { SHELL_PICTURE_ADDRESS } from '../../src/rules/clips';

const WELCOME = 'Olá! Seja muito bem-vindo ao Norvix Dock.';

const library = (): ClipboardLibraryData => ({
  clips: [
    {
      id: 'welcome',
      content: WELCOME,
      clip_type: 'text',
      pinned: true,
      timestamp: 'Fixo',
      shortcut: ';welcome',
      collection_id: 'templates',
    },
    {
      id: 'build',
      content: 'npm run build',
      clip_type: 'code',
      pinned: false,
      timestamp: 'Recente',
      shortcut: ';build',
      collection_id: 'wsl',
    },
    { id: 'cyan', content: '#06B6D4', clip_type: 'color', pinned: false, timestamp: 'Recente', shortcut: ';cyan' },
    {
      id: 'shot',
      content: '/tmp/norvix-clips/clip-1.png',
      clip_type: 'image',
      pinned: false,
      timestamp: '10:00',
      image_preview: 'data:image/png;base64,AAAA',
      windows_path: '/tmp/norvix-clips/clip-1.png',
      wsl_path: '/tmp/norvix-clips/clip-1.png',
      dimensions: '800x600',
    },
    { id: 'bare', content: '/tmp/x/bare.png', clip_type: 'image', pinned: false, timestamp: '10:01' },
    { id: 'site', content: 'https://example.com', clip_type: 'link', pinned: false, timestamp: '10:02' },
    {
      id: 'token',
      content: 'ghp_abcdefghijklmnopqrstuvwxyz',
      clip_type: 'text',
      pinned: false,
      timestamp: '10:03',
      is_sensitive: true,
    },
  ],
  collections: [
    { id: 'wsl', name: 'Comandos WSL & Dev', color: '#06B6D4' },
    { id: 'templates', name: 'Respostas & Templates', color: '#F59E0B' },
  ],
});

// Typing through user-event is slow on a busy machine; a case is not about speed.
vi.setConfig({ testTimeout: 30000 });

// Transforming the page's modules (icons included) once here keeps it out of the first case.
beforeAll(async () => {
  await import('../../src/library/ClipboardLibrary');
}, 60000);

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
});

async function renderLibrary(answers: Record<string, IpcAnswer> = {}) {
  const ipc = fakeIpc({ load_clipboard_library: library(), ...answers }, 'clipboard-library');
  const page = await loadPage(ipc);
  const { ClipboardLibrary } = await import('../../src/library/ClipboardLibrary');
  const user = userEvent.setup();
  // After the user-event setup, which puts its own clipboard in place.
  const { clipboard } = stubClipboard();
  render(<ClipboardLibrary isStandaloneWindow />);
  const timeline = screen.getByRole('region', { name: 'Timeline' });
  await within(timeline).findByText(WELCOME);
  const saves = () =>
    ipc.calls
      .filter((c) => c.cmd === 'save_clipboard_library')
      .map((c) => (c.args as { data: ClipboardLibraryData }).data);
  const lastSave = () => saves().at(-1)!;
  const savedClip = (id: string) => lastSave().clips.find((c) => c.id === id);
  return {
    ipc,
    user,
    clipboard,
    store: page.useClipboardStore,
    saves,
    lastSave,
    savedClip,
    timeline,
    rail: screen.getByRole('navigation', { name: 'Visualizações' }),
    inspector: () => screen.getByRole('complementary', { name: 'Inspeção do Clip' }),
    content: () => screen.getByLabelText('Conteúdo do Clip:') as HTMLTextAreaElement,
    card: (text: string) => within(timeline).getByText(text).closest('li')!,
  };
}

describe('rail', () => {
  it('counts each view over the whole library, whatever the search', async () => {
    const { user, rail } = await renderLibrary();
    await user.type(screen.getByPlaceholderText(/^Buscar por texto/), 'npm');
    const count = (name: string) =>
      within(within(rail).getByRole('button', { name: new RegExp(`^${name}`) })).getByText(/^\d+$/).textContent;
    expect(
      [
        'Timeline Visual',
        'Screenshots & OCR',
        'Inline Shortcuts',
        'Itens Fixados',
        'Snippets de Código',
        'Links & URLs',
        'Paleta de Cores',
      ].map(count),
    ).toEqual(['7', '2', '3', '1', '1', '1', '1']);
    expect(within(rail).getByText('7 itens salvos')).toBeTruthy();
  });

  it('a collection is a view; deleting the current one leaves it current and clears its clips', async () => {
    const { user, rail, timeline, lastSave } = await renderLibrary();
    await user.click(within(rail).getByRole('button', { name: 'Comandos WSL & Dev' }));
    expect(within(timeline).getAllByRole('listitem')).toHaveLength(1);
    expect(within(timeline).getByText('npm run build')).toBeTruthy();

    const row = within(rail).getByRole('button', { name: 'Comandos WSL & Dev' }).closest('li')!;
    await user.click(within(row).getByRole('button', { name: 'Excluir coleção' }));
    expect(within(rail).queryByRole('button', { name: 'Comandos WSL & Dev' })).toBeNull();
    expect(within(timeline).getByText('Nenhum item encontrado nesta visualização')).toBeTruthy();
    expect(lastSave().collections.map((c) => c.id)).toEqual(['templates']);
    expect(lastSave().clips.find((c) => c.id === 'build')?.collection_id).toBeUndefined();
    expect(screen.queryByRole('status')?.textContent).toBe('');
  });

  it('creates a collection with a trimmed name; an empty name does nothing', async () => {
    const { user, rail, saves, lastSave } = await renderLibrary();
    await user.click(within(rail).getByRole('button', { name: '+ Criar' }));
    await user.click(within(rail).getByRole('button', { name: 'Adicionar' }));
    await user.type(within(rail).getByPlaceholderText('Nome da pasta...'), '   ');
    await user.click(within(rail).getByRole('button', { name: 'Adicionar' }));
    expect(saves()).toHaveLength(0);

    await user.type(within(rail).getByPlaceholderText('Nome da pasta...'), '  Prompts de IA ');
    await user.click(within(rail).getByRole('button', { name: 'Adicionar' }));
    expect(within(rail).queryByPlaceholderText('Nome da pasta...')).toBeNull();
    expect(within(rail).getByRole('button', { name: 'Prompts de IA' })).toBeTruthy();
    expect(lastSave().collections.at(-1)).toMatchObject({
      name: 'Prompts de IA',
      color: '#06B6D4',
      id: expect.stringMatching(/^col-\d+$/),
    });
    expect(screen.getByRole('status').textContent).toBe('✓ Nova coleção criada!');

    // The form opens again empty.
    await user.click(within(rail).getByRole('button', { name: '+ Criar' }));
    expect((within(rail).getByPlaceholderText('Nome da pasta...') as HTMLInputElement).value).toBe('');
  });

  it('"Limpar soltos" keeps pinned clips and snippets and says so at once', async () => {
    const { user, rail, lastSave } = await renderLibrary();
    await user.click(within(rail).getByRole('button', { name: 'Limpar soltos' }));
    expect(lastSave().clips.map((c) => c.id)).toEqual(['welcome', 'build', 'cyan']);
    expect(screen.getByRole('status').textContent).toBe('✓ Itens não fixados foram limpos!');
    expect(within(rail).getByText('3 itens salvos')).toBeTruthy();
  });

  it.each([
    [';welcome ', `${WELCOME} `, '✓ Atalho ;welcome expandido automaticamente!'],
    ['Oi ;build ', 'Oi npm run build ', '✓ Atalho ;build expandido automaticamente!'],
    [';Welcome ', ';Welcome ', ''],
    [';welcome', ';welcome', ''],
  ])('the shortcut tester turns %j into %j', async (typed, value, toast) => {
    const { user } = await renderLibrary();
    const tester = screen.getByLabelText('Testador de ;Atalhos') as HTMLTextAreaElement;
    await user.type(tester, typed);
    expect(tester.value).toBe(value);
    expect(screen.getByRole('status').textContent).toBe(toast);
  });
});

describe('timeline', () => {
  it('the search moves the selection to the first shown clip and clearing it brings the chosen one back', async () => {
    const { user, card, content, timeline } = await renderLibrary();
    expect(content().value).toBe(WELCOME);
    await user.click(card('#06B6D4'));
    expect(card('#06B6D4').getAttribute('aria-current')).toBe('true');
    expect(content().value).toBe('#06B6D4');

    const search = screen.getByPlaceholderText(/^Buscar por texto/);
    expect(search.getAttribute('data-no-shortcut-expand')).toBe('true');
    await user.type(search, 'WEL');
    expect(within(timeline).getAllByRole('listitem')).toHaveLength(1);
    expect(content().value).toBe(WELCOME);
    await user.clear(search);
    expect(content().value).toBe('#06B6D4');

    // The view filters the same way.
    await user.click(screen.getByRole('button', { name: /^Links & URLs/ }));
    expect(content().value).toBe('https://example.com');
    await user.click(screen.getByRole('button', { name: /^Timeline Visual/ }));
    expect(content().value).toBe('#06B6D4');
  });

  it('nothing shown: the empty text and no inspector', async () => {
    const { user, timeline } = await renderLibrary();
    await user.type(screen.getByPlaceholderText(/^Buscar por texto/), 'zzz');
    expect(within(timeline).getByText('Nenhum item encontrado nesta visualização')).toBeTruthy();
    expect(screen.getByText('Selecione um item na timeline para inspecionar')).toBeTruthy();
  });

  it('cards show their marks: badges, masked secrets, previews and plain paths', async () => {
    const { card, timeline } = await renderLibrary();
    const welcome = within(card(WELCOME));
    expect(welcome.getByText('TEXT')).toBeTruthy();
    expect(welcome.getByText(';welcome')).toBeTruthy();
    expect(welcome.getByText('Fixo')).toBeTruthy();
    expect(welcome.getByRole('button', { name: 'Fixar / Desafixar' }).getAttribute('aria-pressed')).toBe('true');
    expect(within(timeline).getByText('••••••••••••••••••••')).toBeTruthy();
    expect(within(timeline).queryByText(/ghp_/)).toBeNull();
    const shot = within(timeline).getByRole('img', { name: 'Screenshot' });
    expect(shot.getAttribute('src')).toBe('data:image/png;base64,AAAA');
    expect(within(shot.closest('li')!).getByText('800x600')).toBeTruthy();
    expect(card('/tmp/x/bare.png').querySelector('.font-mono')?.textContent).toBe('/tmp/x/bare.png');
  });

  it('records as the native side answers them: null fields show nothing, and only a data: image or a shell picture is drawn', async () => {
    const data = library();
    const image = (id: string, image_preview: string): ClipItem => ({
      id,
      content: `/tmp/x/${id}.png`,
      clip_type: 'image',
      pinned: false,
      timestamp: '10:04',
      image_preview,
      dimensions: '1x1',
    });
    data.clips.unshift(
      image('kept', `${SHELL_PICTURE_ADDRESS}0123abcd`),
      image('page', 'norvix://localhost/index.html'),
      image('remote', 'https://example.com/pixel.png'),
    );
    const { card, timeline } = await renderLibrary({
      load_clipboard_library: { ...data, clips: data.clips.map(loadedClip) },
    });
    expect(
      within(timeline)
        .getAllByRole('img', { name: 'Screenshot' })
        .map((img) => img.getAttribute('src'))
        .sort(),
    ).toEqual(['data:image/png;base64,AAAA', `${SHELL_PICTURE_ADDRESS}0123abcd`]);
    expect(card('/tmp/x/remote.png').querySelector('.font-mono')?.textContent).toBe('/tmp/x/remote.png');
    expect(card('/tmp/x/page.png').querySelector('.font-mono')?.textContent).toBe('/tmp/x/page.png');
    expect(within(card('https://example.com')).queryByText(/OCR/)).toBeNull();
    expect(card('https://example.com').textContent).toBe('LINK10:02https://example.com');
  });

  it('pin and delete act on the card without selecting it', async () => {
    const { user, card, content, savedClip, lastSave } = await renderLibrary();
    await user.click(within(card('npm run build')).getByRole('button', { name: 'Fixar / Desafixar' }));
    expect(savedClip('build')?.pinned).toBe(true);
    expect(content().value).toBe(WELCOME);
    await user.click(within(card('https://example.com')).getByRole('button', { name: 'Excluir item' }));
    expect(lastSave().clips.some((c) => c.id === 'site')).toBe(false);
    expect(content().value).toBe(WELCOME);
    expect(screen.getByRole('status').textContent).toBe('✓ Item removido da biblioteca');
  });

  it('deleting the selected clip moves the inspector to the first shown clip', async () => {
    const { user, card, content } = await renderLibrary();
    await user.click(card('npm run build'));
    await user.click(within(card('npm run build')).getByRole('button', { name: 'Excluir item' }));
    expect(content().value).toBe(WELCOME);
  });
});

describe('inspector', () => {
  it.each([
    ['build', ';build', '✓ Atalho ;build salvo!'],
    ['  ;deploy ', ';deploy', '✓ Atalho ;deploy salvo!'],
    [';', undefined, '✓ Atalho removido'],
    ['   ', undefined, '✓ Atalho removido'],
  ])('saves the shortcut %j as %j', async (typed, stored, toast) => {
    const { user, card, savedClip } = await renderLibrary();
    await user.click(card('#06B6D4'));
    const field = screen.getByLabelText('Inline Shortcut (ex: ;welcome, ;wsl):') as HTMLInputElement;
    expect(field.getAttribute('data-no-shortcut-expand')).toBe('true');
    await user.clear(field);
    if (typed.trim() || typed) await user.type(field, typed);
    await user.click(screen.getByRole('button', { name: 'Salvar' }));
    expect(savedClip('cyan')?.shortcut).toBe(stored);
    expect(field.value).toBe(stored ?? '');
    expect(screen.getByRole('status').textContent).toBe(toast);
  });

  it('saves the content when it loses the focus, only when it changed', async () => {
    const { user, content, saves, savedClip } = await renderLibrary();
    await user.click(content());
    await user.tab();
    expect(saves()).toHaveLength(0);

    await user.type(content(), ' Até logo.');
    await user.tab();
    expect(saves()).toHaveLength(1);
    expect(savedClip('welcome')?.content).toBe(`${WELCOME} Até logo.`);
    expect(screen.getByRole('status').textContent).toBe('');
  });

  it('saving the content keeps unsaved text in the other editors', async () => {
    const { user, content, savedClip } = await renderLibrary();
    const shortcut = screen.getByLabelText('Inline Shortcut (ex: ;welcome, ;wsl):') as HTMLInputElement;
    const note = screen.getByLabelText('Texto Reconhecido na Imagem (OCR):') as HTMLTextAreaElement;
    await user.type(note, 'nota ainda não salva');
    await user.clear(shortcut);
    await user.type(shortcut, ';oi');
    await user.type(content(), '!');
    await user.tab();
    expect(savedClip('welcome')?.content).toBe(`${WELCOME}!`);
    expect(note.value).toBe('nota ainda não salva');
    expect(shortcut.value).toBe(';oi');
    expect(content().value).toBe(`${WELCOME}!`);
  });

  it('another clip loads all three editors', async () => {
    const { user, card, content } = await renderLibrary();
    const note = screen.getByLabelText('Texto Reconhecido na Imagem (OCR):') as HTMLTextAreaElement;
    await user.type(note, 'rascunho');
    await user.click(card('npm run build'));
    expect(content().value).toBe('npm run build');
    expect((screen.getByLabelText('Inline Shortcut (ex: ;welcome, ;wsl):') as HTMLInputElement).value).toBe(';build');
    expect(note.value).toBe('');
    expect(note.placeholder).toBe('Notas ou texto complementar para busca...');
  });

  it('the collection selector moves the clip without a toast', async () => {
    const { user, savedClip } = await renderLibrary();
    const select = screen.getByRole('combobox', { name: 'Coleção' });
    expect(
      within(select)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['Sem pasta', '📁 Comandos WSL & Dev', '📁 Respostas & Templates']);
    await user.selectOptions(select, 'wsl');
    expect(savedClip('welcome')?.collection_id).toBe('wsl');
    await user.selectOptions(select, '');
    expect(savedClip('welcome')?.collection_id).toBeUndefined();
    expect(screen.getByRole('status').textContent).toBe('');
  });

  it('saves the note, empty text included', async () => {
    const { user, savedClip } = await renderLibrary();
    await user.type(screen.getByLabelText('Texto Reconhecido na Imagem (OCR):'), 'lembrar');
    await user.click(screen.getByRole('button', { name: 'Salvar Nota/OCR' }));
    expect(savedClip('welcome')?.ocr_text).toBe('lembrar');
    expect(screen.getByRole('status').textContent).toBe('✓ Texto do OCR atualizado!');
    await user.clear(screen.getByLabelText('Texto Reconhecido na Imagem (OCR):'));
    await user.click(screen.getByRole('button', { name: 'Salvar Nota/OCR' }));
    expect(savedClip('welcome')?.ocr_text).toBe('');
  });

  it('copies: the editor text, the clip, the note', async () => {
    const { user, content, clipboard } = await renderLibrary();
    await user.type(content(), '?');
    await user.click(screen.getByRole('button', { name: 'Copiar' }));
    expect(clipboard.writeText).toHaveBeenLastCalledWith(`${WELCOME}?`);
    expect(screen.getByRole('status').textContent).toBe('✓ Conteúdo copiado para o Ctrl+V!');
    // The press saved the edited content first (blur), so the stored content has it too.
    await user.click(screen.getByRole('button', { name: 'Copiar Clip' }));
    expect(clipboard.writeText).toHaveBeenLastCalledWith(`${WELCOME}?`);
    expect(screen.getByRole('status').textContent).toBe('✓ Copiado para a área de transferência!');
    expect(screen.queryByRole('button', { name: 'Copiar Texto OCR' })).toBeNull();
    await user.type(screen.getByLabelText('Texto Reconhecido na Imagem (OCR):'), 'abc');
    await user.click(screen.getByRole('button', { name: 'Copiar Texto OCR' }));
    expect(clipboard.writeText).toHaveBeenLastCalledWith('abc');
    expect(screen.getByRole('status').textContent).toBe('✓ Texto do OCR copiado!');
  });

  it('"Colar no App" sends the stored content, then says so; a failure says why', async () => {
    const paste = deferred<null>();
    const { ipc } = await renderLibrary({ paste_into_active_app: () => paste.promise });
    // The toasts' own time stands still, so that a slow machine cannot clear one between two checks.
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole('button', { name: 'Colar no App' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(ipc.calls.filter((c) => c.cmd === 'paste_into_active_app').map((c) => c.args)).toEqual([{ text: WELCOME }]);
    expect(screen.getByRole('status').textContent).toBe('');
    await act(async () => paste.resolve(null));
    expect(screen.getByRole('status').textContent).toBe('✓ Enviado para colagem!');

    ipc.answers.paste_into_active_app = { reject: 'Falha ao colar no aplicativo ativo no macOS: x' };
    fireEvent.click(screen.getByRole('button', { name: 'Copiar Clip' }));
    fireEvent.click(screen.getByRole('button', { name: 'Colar no App' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(console.error).toHaveBeenCalled();
    expect(screen.getByRole('status').textContent).toBe('✕ Falha ao colar no aplicativo ativo no macOS: x');
  });

  it('image clips: copy the path, copy the image back, nothing without a file', async () => {
    const { user, card, ipc, clipboard } = await renderLibrary();
    await user.click(card('/tmp/x/bare.png'));
    expect(screen.queryByRole('button', { name: 'Colar no App' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Copiar Imagem' }));
    expect(ipc.calls.some((c) => c.cmd === 'copy_image_file_to_clipboard')).toBe(false);
    await user.click(screen.getByRole('button', { name: 'Copiar p/ WSL' }));
    expect(clipboard.writeText).toHaveBeenLastCalledWith('/tmp/x/bare.png');
    expect(screen.getByRole('status').textContent).toBe('✓ Caminho Linux (/mnt/c/...) copiado para o WSL!');

    await user.click(within(screen.getByRole('region', { name: 'Timeline' })).getByRole('img', { name: 'Screenshot' }));
    await user.click(screen.getByRole('button', { name: 'Copiar Imagem' }));
    await waitFor(() =>
      expect(screen.getByRole('status').textContent).toBe('✓ Imagem em pixels copiada para o Ctrl+V!'),
    );
    expect(ipc.calls.filter((c) => c.cmd === 'copy_image_file_to_clipboard').map((c) => c.args)).toEqual([
      { windowsPath: '/tmp/norvix-clips/clip-1.png' },
    ]);
  });

  it.each([
    ['success', { reply: 'docker ps -a\nlinha 2' }, '✓ Texto extraído da imagem via OCR!', 'docker ps -a\nlinha 2'],
    [
      'failure',
      { reject: 'Não foi possível extrair texto desta imagem no macOS.' },
      '✓ Falha ao extrair OCR desta imagem.',
      '',
    ],
  ])('text recognition: %s', async (_name, answer, toast, note) => {
    const pending = deferred<void>();
    const { user, card, ipc } = await renderLibrary({
      extract_image_ocr: async () => {
        await pending.promise;
        if ('reject' in answer) throw answer.reject;
        return answer.reply;
      },
    });
    await user.click(card('800x600'));
    const field = screen.getByLabelText('Texto Reconhecido na Imagem (OCR):') as HTMLTextAreaElement;
    expect(field.placeholder).toBe('Clique em "Extrair Texto (OCR)" para ler qualquer texto dentro deste print...');
    await user.click(screen.getByRole('button', { name: '🔍 Extrair Texto (OCR)' }));
    expect((screen.getByRole('button', { name: 'Extraindo...' }) as HTMLButtonElement).disabled).toBe(true);
    expect(ipc.calls.find((c) => c.cmd === 'extract_image_ocr')?.args).toEqual({
      windowsPath: '/tmp/norvix-clips/clip-1.png',
    });
    await act(async () => pending.resolve());
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe(toast));
    expect(field.value).toBe(note);
    expect(screen.getByRole('button', { name: '🔍 Extrair Texto (OCR)' })).toBeTruthy();
  });
});

describe('snippet form', () => {
  const open = async (user: ReturnType<typeof userEvent.setup>) => {
    await user.click(screen.getByRole('button', { name: 'Novo Snippet / ;Atalho' }));
    return screen.getByRole('dialog', { name: 'Criar Novo Snippet ou Inline Shortcut (;atalho)' });
  };

  it('saves a trimmed, pinned snippet first in the list with its shortcut normalised', async () => {
    const { user, lastSave, timeline } = await renderLibrary();
    const dialog = within(await open(user));
    const shortcut = dialog.getByLabelText('Gatilho Rápido (ex: ;welcome, ;assinatura, ;wsl):') as HTMLInputElement;
    expect(shortcut.value).toBe(';');
    expect(shortcut.getAttribute('data-no-shortcut-expand')).toBe('true');
    await user.clear(shortcut);
    await user.type(shortcut, ' assinatura ');
    await user.selectOptions(dialog.getByLabelText('Coleção / Pasta:'), 'templates');
    await user.type(dialog.getByLabelText('Conteúdo do Texto, Template ou Comando:'), '  Abraços, Ana  ');
    await user.click(dialog.getByRole('button', { name: 'Salvar Snippet' }));

    expect(screen.queryByRole('dialog')).toBeNull();
    expect(lastSave().clips[0]).toMatchObject({
      content: 'Abraços, Ana',
      shortcut: ';assinatura',
      collection_id: 'templates',
      pinned: true,
      clip_type: 'text',
    });
    expect(within(timeline).getAllByRole('listitem')[0].textContent).toContain('Abraços, Ana');
    expect(screen.getByRole('status').textContent).toBe('✓ Novo snippet / atalho adicionado!');

    // Opened again: content empty, shortcut back to ";", the collection kept.
    const again = within(await open(user));
    expect((again.getByLabelText('Conteúdo do Texto, Template ou Comando:') as HTMLTextAreaElement).value).toBe('');
    expect((again.getByLabelText('Gatilho Rápido (ex: ;welcome, ;assinatura, ;wsl):') as HTMLInputElement).value).toBe(
      ';',
    );
    expect((again.getByLabelText('Coleção / Pasta:') as HTMLSelectElement).value).toBe('templates');
  });

  it('a lone ";" is no shortcut; blank content is not saved', async () => {
    const { user, saves, lastSave } = await renderLibrary();
    const dialog = within(await open(user));
    const content = dialog.getByLabelText('Conteúdo do Texto, Template ou Comando:');
    await user.type(content, '    ');
    await user.click(dialog.getByRole('button', { name: 'Salvar Snippet' }));
    expect(saves()).toHaveLength(0);
    expect(screen.getByRole('dialog')).toBeTruthy();

    await user.type(content, 'texto');
    await user.click(dialog.getByRole('button', { name: 'Salvar Snippet' }));
    expect(lastSave().clips[0].content).toBe('texto');
    expect('shortcut' in lastSave().clips[0]).toBe(false);
    expect('collection_id' in lastSave().clips[0]).toBe(false);
  });

  it('closes on the backdrop, the close button, "Cancelar" and Escape, keeping what was typed', async () => {
    const { user, saves } = await renderLibrary();
    for (const close of [
      () => user.click(document.querySelector('.backdrop-blur-sm')!),
      () => user.click(screen.getByRole('button', { name: 'Fechar' })),
      () => user.click(screen.getByRole('button', { name: 'Cancelar' })),
      () => user.keyboard('{Escape}'),
    ]) {
      const dialog = within(await open(user));
      const content = dialog.getByLabelText('Conteúdo do Texto, Template ou Comando:') as HTMLTextAreaElement;
      await user.click(content);
      expect(screen.getByRole('dialog')).toBeTruthy();
      await user.type(content, 'x');
      await close();
      expect(screen.queryByRole('dialog')).toBeNull();
    }
    const dialog = within(await open(user));
    expect((dialog.getByLabelText('Conteúdo do Texto, Template ou Comando:') as HTMLTextAreaElement).value).toBe(
      'xxxx',
    );
    expect(saves()).toHaveLength(0);
  });
});

describe('capture', () => {
  it('success: the clip is selected in "Screenshots & OCR" and its path is on the clipboard', async () => {
    const { user, ipc, clipboard, content, lastSave } = await renderLibrary({
      save_clipboard_image_for_wsl: {
        windows_path: '/tmp/norvix-clips/clip-9.png',
        wsl_path: '/tmp/norvix-clips/clip-9.png',
        data_url: '',
        dimensions: '',
      },
    });
    await user.click(screen.getByRole('button', { name: '+ Capturar Print do Ctrl+V' }));
    await waitFor(() =>
      expect(screen.getByRole('status').textContent).toBe('✓ Print capturado e adicionado à biblioteca!'),
    );
    expect(ipc.calls.filter((c) => c.cmd === 'save_clipboard_image_for_wsl')).toHaveLength(1);
    expect(clipboard.writeText).toHaveBeenCalledWith('/tmp/norvix-clips/clip-9.png');
    expect(screen.getByRole('button', { name: /^Screenshots & OCR/ }).getAttribute('aria-current')).toBe('true');
    expect(content().value).toBe('/tmp/norvix-clips/clip-9.png');
    expect(lastSave().clips.find((c: ClipItem) => c.id.startsWith('clip-img-'))).toMatchObject({
      dimensions: 'PNG',
      clip_type: 'image',
    });
  });

  it('nothing on the clipboard: says so and changes nothing', async () => {
    const { user, saves } = await renderLibrary({
      save_clipboard_image_for_wsl: { reject: 'Nenhuma imagem encontrada na área de transferência do macOS.' },
    });
    await user.click(screen.getByRole('button', { name: '+ Capturar Print do Ctrl+V' }));
    await waitFor(() =>
      expect(screen.getByRole('status').textContent).toBe('✓ Nenhuma imagem encontrada no Ctrl+V do Windows'),
    );
    expect(saves()).toHaveLength(0);
    expect(screen.getByRole('button', { name: /^Timeline Visual/ }).getAttribute('aria-current')).toBe('true');
  });
});

describe('toasts', () => {
  it('two toasts 1,000 ms apart: the second goes 1,400 ms after it came', async () => {
    await renderLibrary();
    vi.useFakeTimers();
    const status = screen.getByRole('status');
    fireEvent.click(screen.getByRole('button', { name: 'Copiar Clip' }));
    expect(status.textContent).toBe('✓ Copiado para a área de transferência!');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    fireEvent.click(screen.getByRole('button', { name: 'Salvar Nota/OCR' }));
    // Told once the save has replied, at once here.
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(status.textContent).toBe('✓ Texto do OCR atualizado!');
    await act(() => vi.advanceTimersByTimeAsync(1399));
    expect(status.textContent).toBe('✓ Texto do OCR atualizado!');
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(status.textContent).toBe('');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(status.textContent).toBe('');
  });

  it('one toast stays 2,400 ms', async () => {
    await renderLibrary();
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole('button', { name: 'Copiar Clip' }));
    await act(() => vi.advanceTimersByTimeAsync(2399));
    expect(screen.getByRole('status').textContent).not.toBe('');
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByRole('status').textContent).toBe('');
  });
});

describe('a large library', () => {
  const bigLibrary = (): AsSent<ClipboardLibraryData> => {
    const base = library();
    const pinned = Array.from({ length: 800 }, (_, i) => ({
      id: `c${i + 1}`,
      content: `clip ${i + 1}`,
      clip_type: 'code',
      pinned: true,
      timestamp: '10:00',
    }));
    return { ...base, clips: [...base.clips, ...pinned] };
  };

  it('the timeline renders only the cards in view and the rail counts the whole library', async () => {
    const { timeline, rail } = await renderLibrary({ load_clipboard_library: bigLibrary() });
    const cards = within(timeline).getAllByRole('listitem');
    expect(cards.length).toBeLessThan(40);
    expect(
      within(within(rail).getByRole('button', { name: /^Snippets de Código/ })).getByText(/^\d+$/).textContent,
    ).toBe('801');
    expect(within(rail).getByText('807 itens salvos')).toBeTruthy();
  });

  it('the inspector edits the start of a long clip and saves and copies it whole', async () => {
    const data = library();
    const long = `Um registro longo ${'z'.repeat(50_000)}`;
    data.clips.unshift({ ...data.clips[0], id: 'long', content: long, shortcut: undefined });
    const { user, clipboard, content, savedClip, timeline } = await renderLibrary({
      load_clipboard_library: data,
    });
    expect(within(timeline).getByText(/^Um registro longo/).textContent!.length).toBeLessThan(600);
    expect(content().value.length).toBeLessThan(long.length);
    await user.click(screen.getByRole('button', { name: 'Copiar' }));
    expect(clipboard.writeText).toHaveBeenLastCalledWith(long);
    await user.type(content(), '>> ', { initialSelectionStart: 0, initialSelectionEnd: 0 });
    await user.tab();
    expect(savedClip('long')?.content).toBe(`>> ${long}`);
  });
});

describe('a save refused at the size limit', () => {
  const tooLarge =
    'Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com 2 MB, acima do limite de 1 MB que o ' +
    'Norvix Dock consegue ler; remova algumas imagens ou clipes e tente de novo.';
  const refused = { save_clipboard_library: { reject: tooLarge } };
  const capture = {
    windows_path: '/tmp/norvix-clips/clip-9.png',
    wsl_path: '/tmp/norvix-clips/clip-9.png',
    data_url: '',
    dimensions: '',
  };

  it.each([
    [
      'a capture: the native reason, not "no picture", and the picture back on the clipboard',
      async (user: ReturnType<typeof userEvent.setup>) => {
        await user.click(screen.getByRole('button', { name: '+ Capturar Print do Ctrl+V' }));
      },
    ],
    [
      'a new snippet: the dialog stays open with its text',
      async (user: ReturnType<typeof userEvent.setup>) => {
        await user.click(screen.getByRole('button', { name: 'Novo Snippet / ;Atalho' }));
        await user.type(screen.getByLabelText('Conteúdo do Texto, Template ou Comando:'), 'texto longo');
        await user.click(screen.getByRole('button', { name: 'Salvar Snippet' }));
      },
    ],
    [
      'a note: no success is told',
      async (user: ReturnType<typeof userEvent.setup>) => {
        await user.type(screen.getByLabelText('Texto Reconhecido na Imagem (OCR):'), 'nota longa');
        await user.click(screen.getByRole('button', { name: 'Salvar Nota/OCR' }));
      },
    ],
  ])('%s', async (name, act) => {
    const { user, ipc, store } = await renderLibrary({
      ...refused,
      save_clipboard_image_for_wsl: capture,
      copy_image_file_to_clipboard: null,
    });
    const before = store.getState().clips;
    await act(user);
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe(`✕ ${tooLarge}`));
    expect(store.getState().clips).toEqual(before);
    if (name.startsWith('a capture')) {
      await waitFor(() =>
        expect(ipc.calls.filter((c) => c.cmd === 'copy_image_file_to_clipboard').map((c) => c.args)).toEqual([
          { windowsPath: capture.windows_path },
        ]),
      );
    }
    if (name.startsWith('a new snippet')) {
      const dialog = screen.getByRole('dialog', { name: 'Criar Novo Snippet ou Inline Shortcut (;atalho)' });
      expect(
        (within(dialog).getByLabelText('Conteúdo do Texto, Template ou Comando:') as HTMLTextAreaElement).value,
      ).toBe('texto longo');
    }
  });
});
