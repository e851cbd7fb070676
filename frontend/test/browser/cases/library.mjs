// The clipboard library window in a real engine: its texts, the store's saves, the clipboard, focus.
import assert from 'node:assert/strict';
import { HEBREW, HEBREW_FIRST, firstWordShown } from '../rig/bidi.mjs';
import { clip } from '../rig/fixtures.mjs';
import { waitUntil } from '../rig/harness.mjs';

const WELCOME = 'Olá! Seja muito bem-vindo ao Norvix Dock.';

const library = () => ({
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
      windows_path: '/tmp/norvix-clips/clip-1.png',
      wsl_path: '/tmp/norvix-clips/clip-1.png',
      dimensions: '800x600',
    },
  ],
  collections: [
    { id: 'wsl', name: 'Comandos WSL & Dev', color: '#06B6D4' },
    { id: 'templates', name: 'Respostas & Templates', color: '#F59E0B' },
  ],
});

const open = (extra = {}) => ({
  label: 'clipboard-library',
  answers: { load_clipboard_library: { reply: library() }, ...extra.answers },
  permissions: extra.permissions ?? [],
});

async function ready(ctx) {
  await ctx.page.getByRole('region', { name: 'Timeline' }).getByText(WELCOME).waitFor();
}

const saves = (ctx) => ctx.rec.calls.filter((c) => c.cmd === 'save_clipboard_library').map((c) => c.args.data);
const lastSave = (ctx) => saves(ctx).at(-1);
const toast = (ctx) => ctx.page.getByRole('status').textContent();
// The selection follows the filter after React has rendered: wait for it, do not read it once.
const editorShows = (ctx, text) =>
  waitUntil(
    async () => (await contentEditor(ctx).inputValue()) === text,
    5000,
    () => `the editor showing ${text}`,
  );
const toastIs = (ctx, text) =>
  waitUntil(
    async () => (await toast(ctx)) === text,
    5000,
    () => `toast ${text}`,
  );
const contentEditor = (ctx) => ctx.page.getByLabel('Conteúdo do Clip:');
const card = (ctx, text) =>
  ctx.page.getByRole('region', { name: 'Timeline' }).getByRole('listitem').filter({ hasText: text });

export const cases = [
  {
    name: 'library: the heading "Minhas Coleções" reads as written',
    open: open(),
    async run(ctx) {
      await ready(ctx);
      const heading = ctx.page.getByRole('heading', { name: 'Minhas Coleções' });
      assert.equal(await heading.evaluate((el) => el.innerText), 'Minhas Coleções');
    },
  },

  {
    name: 'library: counts per view, and the search moves the selection and gives it back',
    open: open(),
    async run(ctx) {
      await ready(ctx);
      const rail = ctx.page.getByRole('navigation', { name: 'Visualizações' });
      const counts = await rail.getByRole('listitem').allTextContents();
      assert.deepEqual(counts.slice(0, 7), [
        'Timeline Visual4',
        'Screenshots & OCR1',
        'Inline Shortcuts (;)3',
        'Itens Fixados1',
        'Snippets de Código1',
        'Links & URLs0',
        'Paleta de Cores1',
      ]);
      assert.equal(await rail.getByText('4 itens salvos').count(), 1);

      await card(ctx, '#06B6D4').click();
      await editorShows(ctx, '#06B6D4');
      await ctx.page.getByPlaceholder('Buscar por texto, código, texto reconhecido por OCR ou ;atalho...').fill('WEL');
      await editorShows(ctx, WELCOME);
      assert.equal(await ctx.page.getByRole('region', { name: 'Timeline' }).getByRole('listitem').count(), 1);
      await ctx.page.getByPlaceholder('Buscar por texto, código, texto reconhecido por OCR ou ;atalho...').fill('');
      await editorShows(ctx, '#06B6D4');
    },
  },

  {
    name: 'library: collections are created and deleted, and their clips leave them',
    open: open(),
    async run(ctx) {
      await ready(ctx);
      const rail = ctx.page.getByRole('navigation', { name: 'Visualizações' });
      await rail.getByRole('button', { name: '+ Criar' }).click();
      await rail.getByPlaceholder('Nome da pasta...').fill('  Prompts de IA ');
      await rail.getByRole('button', { name: 'Adicionar' }).click();
      await toastIs(ctx, '✓ Nova coleção criada!');
      assert.deepEqual(lastSave(ctx).collections.at(-1).name, 'Prompts de IA');
      assert.equal(lastSave(ctx).collections.at(-1).color, '#06B6D4');

      await rail.getByRole('button', { name: 'Comandos WSL & Dev' }).click();
      const row = rail.getByRole('listitem').filter({ hasText: 'Comandos WSL & Dev' });
      await row.hover();
      await row.getByRole('button', { name: 'Excluir coleção' }).click();
      await ctx.page.getByText('Nenhum item encontrado nesta visualização').waitFor();
      assert.deepEqual(
        lastSave(ctx).collections.map((c) => c.id),
        ['templates', lastSave(ctx).collections[1].id],
      );
      assert.equal(lastSave(ctx).clips.find((c) => c.id === 'build').collection_id, undefined);
    },
  },

  {
    name: 'library: the shortcut tester expands ";welcome " and not ";Welcome "',
    open: open(),
    async run(ctx) {
      await ready(ctx);
      const tester = ctx.page.getByLabel('Testador de ;Atalhos');
      await tester.pressSequentially(';Welcome ');
      assert.equal(await tester.inputValue(), ';Welcome ');
      await tester.fill('');
      await tester.pressSequentially('Oi ;welcome ');
      assert.equal(await tester.inputValue(), `Oi ${WELCOME} `);
      await toastIs(ctx, '✓ Atalho ;welcome expandido automaticamente!');
    },
  },

  {
    name: 'library: shortcut saved and removed, content saved on blur only when changed',
    open: open(),
    async run(ctx) {
      await ready(ctx);
      const shortcut = ctx.page.getByLabel('Inline Shortcut (ex: ;welcome, ;wsl):');
      await shortcut.fill('saudacao');
      await ctx.page.getByRole('button', { name: 'Salvar', exact: true }).click();
      await toastIs(ctx, '✓ Atalho ;saudacao salvo!');
      assert.equal(await shortcut.inputValue(), ';saudacao');
      assert.equal(lastSave(ctx).clips.find((c) => c.id === 'welcome').shortcut, ';saudacao');

      await shortcut.fill(';');
      await ctx.page.getByRole('button', { name: 'Salvar', exact: true }).click();
      await toastIs(ctx, '✓ Atalho removido');
      assert.equal('shortcut' in lastSave(ctx).clips.find((c) => c.id === 'welcome'), false);

      const before = saves(ctx).length;
      await contentEditor(ctx).focus();
      await ctx.page.getByLabel('Texto Reconhecido na Imagem (OCR):').focus();
      assert.equal(saves(ctx).length, before, 'no save without a change');
      await ctx.page.getByLabel('Texto Reconhecido na Imagem (OCR):').fill('nota');
      await contentEditor(ctx).fill('Olá de novo');
      await ctx.page.getByLabel('Texto Reconhecido na Imagem (OCR):').focus();
      await waitUntil(() => saves(ctx).length === before + 1);
      assert.equal(lastSave(ctx).clips.find((c) => c.id === 'welcome').content, 'Olá de novo');
      assert.equal(await ctx.page.getByLabel('Texto Reconhecido na Imagem (OCR):').inputValue(), 'nota');
    },
  },

  {
    name: 'library: the snippet form saves a trimmed, pinned snippet first and refuses blank content',
    open: open(),
    async run(ctx) {
      await ready(ctx);
      await ctx.page.getByRole('button', { name: 'Novo Snippet / ;Atalho' }).click();
      const dialog = ctx.page.getByRole('dialog', { name: 'Criar Novo Snippet ou Inline Shortcut (;atalho)' });
      const shortcut = dialog.getByLabel('Gatilho Rápido (ex: ;welcome, ;assinatura, ;wsl):');
      assert.equal(await shortcut.inputValue(), ';');
      assert.equal(await ctx.page.evaluate(() => document.activeElement?.id), 'lib-snippet-shortcut');
      await dialog.getByLabel('Conteúdo do Texto, Template ou Comando:').fill('   ');
      await dialog.getByRole('button', { name: 'Salvar Snippet' }).click();
      assert.equal(saves(ctx).length, 0);
      assert.equal(await dialog.count(), 1);

      await shortcut.fill(' assinatura ');
      await dialog.getByLabel('Coleção / Pasta:').selectOption('templates');
      await dialog.getByLabel('Conteúdo do Texto, Template ou Comando:').fill('  Abraços  ');
      await dialog.getByRole('button', { name: 'Salvar Snippet' }).click();
      await toastIs(ctx, '✓ Novo snippet / atalho adicionado!');
      assert.equal(await dialog.count(), 0);
      assert.deepEqual(
        (({ content, shortcut: s, pinned, collection_id }) => ({ content, s, pinned, collection_id }))(
          lastSave(ctx).clips[0],
        ),
        { content: 'Abraços', s: ';assinatura', pinned: true, collection_id: 'templates' },
      );
      const first = ctx.page.getByRole('region', { name: 'Timeline' }).getByRole('listitem').first();
      assert.match(await first.textContent(), /Abraços/);

      // The backdrop closes it.
      await ctx.page.getByRole('button', { name: 'Novo Snippet / ;Atalho' }).click();
      await ctx.page.mouse.click(5, 300);
      assert.equal(await dialog.count(), 0);
    },
  },

  {
    name: 'library: text recognition success and failure',
    open: open({ answers: { extract_image_ocr: { reply: 'docker ps -a' } } }),
    async run(ctx) {
      await ready(ctx);
      await card(ctx, 'clip-1.png').click();
      await ctx.page.getByRole('button', { name: '🔍 Extrair Texto (OCR)' }).click();
      await toastIs(ctx, '✓ Texto extraído da imagem via OCR!');
      assert.equal(await ctx.page.getByLabel('Texto Reconhecido na Imagem (OCR):').inputValue(), 'docker ps -a');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'extract_image_ocr').args, {
        windowsPath: '/tmp/norvix-clips/clip-1.png',
      });
      await card(ctx, 'clip-1.png').getByText('🔍 OCR Disponível').waitFor();

      ctx.answers.extract_image_ocr = { reject: 'Não foi possível extrair texto desta imagem no macOS.' };
      await ctx.page.getByRole('button', { name: '🔍 Extrair Texto (OCR)' }).click();
      await toastIs(ctx, '✓ Falha ao extrair OCR desta imagem.');
    },
  },

  {
    name: 'library: a capture writes the path to the real clipboard; nothing on it says so',
    open: open({
      permissions: ['clipboard-read', 'clipboard-write'],
      answers: {
        save_clipboard_image_for_wsl: {
          reply: {
            windows_path: '/tmp/norvix-clips/clip-7.png',
            wsl_path: '/tmp/norvix-clips/clip-7.png',
            data_url: '',
            dimensions: '640x480',
          },
        },
      },
    }),
    async run(ctx) {
      await ready(ctx);
      await ctx.page.bringToFront();
      await ctx.page.getByRole('button', { name: '+ Capturar Print do Ctrl+V' }).click();
      await toastIs(ctx, '✓ Print capturado e adicionado à biblioteca!');
      assert.equal(await ctx.page.evaluate(() => navigator.clipboard.readText()), '/tmp/norvix-clips/clip-7.png');
      assert.equal(
        await ctx.page.getByRole('button', { name: /^Screenshots & OCR/ }).getAttribute('aria-current'),
        'true',
      );
      await editorShows(ctx, '/tmp/norvix-clips/clip-7.png');

      ctx.answers.save_clipboard_image_for_wsl = {
        reject: 'Nenhuma imagem encontrada na área de transferência do macOS.',
      };
      await ctx.page.getByRole('button', { name: '+ Capturar Print do Ctrl+V' }).click();
      await toastIs(ctx, '✓ Nenhuma imagem encontrada no Ctrl+V do Windows');
    },
  },

  {
    name: 'library: "Colar no App" asks the native side with the clip, then says so',
    open: open(),
    async run(ctx) {
      await ready(ctx);
      await ctx.page.getByRole('button', { name: 'Colar no App' }).click();
      await toastIs(ctx, '✓ Enviado para colagem!');
      assert.deepEqual(
        ctx.rec.calls.filter((c) => c.cmd === 'paste_into_active_app').map((c) => c.args),
        [{ text: WELCOME }],
      );
    },
  },

  {
    name: 'library: outside the shell the page shows the sample library from the query',
    open: { label: null, query: '?view=clipboard-library' },
    async run(ctx) {
      await ctx.page
        .getByRole('region', { name: 'Timeline' })
        .getByText(/^Olá! Seja muito bem-vindo/)
        .waitFor();
      assert.equal(await ctx.page.getByText('3 itens salvos').count(), 1);
      assert.deepEqual(ctx.rec.calls, []);
    },
  },
  {
    name: "library: a pinned card's pin is amber, an unpinned one's is not",
    open: open(),
    async run(ctx) {
      await ready(ctx);
      const pinColour = (text) =>
        card(ctx, text)
          .getByRole('button', { name: 'Fixar / Desafixar' })
          .evaluate((el) => getComputedStyle(el).color);
      assert.equal(await pinColour(WELCOME), 'rgb(251, 191, 36)');
      assert.notEqual(await pinColour('npm run build'), 'rgb(251, 191, 36)');
    },
  },

  {
    name: 'library: a right-to-left card and collection show their first word',
    open: {
      label: 'clipboard-library',
      answers: {
        load_clipboard_library: {
          reply: {
            clips: [clip('he', { content: HEBREW, pinned: true, timestamp: '10:00' })],
            collections: [{ id: 'he-col', name: HEBREW, color: '#06B6D4' }],
          },
        },
      },
    },
    async run(ctx) {
      const body = card(ctx, HEBREW_FIRST).locator('p');
      await body.waitFor();
      assert.deepEqual(await firstWordShown(body, HEBREW_FIRST), { direction: 'rtl', shown: true });
      const rail = ctx.page.getByRole('navigation', { name: 'Visualizações' });
      const name = rail.getByRole('button', { name: HEBREW_FIRST }).locator('span[dir]');
      assert.deepEqual(await firstWordShown(name, HEBREW_FIRST), { direction: 'rtl', shown: true });
      assert.equal(
        await ctx.page.getByLabel('Conteúdo do Clip:').evaluate((el) => getComputedStyle(el).direction),
        'rtl',
      );
    },
  },

  {
    name: 'library: 1,000 collections render only the rail rows in view, the last reached by scrolling',
    open: {
      label: 'clipboard-library',
      answers: {
        load_clipboard_library: {
          reply: {
            ...library(),
            collections: Array.from({ length: 1000 }, (_, i) => ({
              id: `col-${i + 1}`,
              name: `Pasta ${i + 1}`,
              color: '#06B6D4',
            })),
          },
        },
      },
    },
    async run(ctx) {
      await ready(ctx);
      const rail = ctx.page.getByRole('navigation', { name: 'Visualizações' });
      await rail.getByRole('button', { name: 'Pasta 1', exact: true }).waitFor();
      const rendered = await rail.getByRole('button', { name: /^Pasta \d+$/ }).count();
      assert.ok(rendered > 3 && rendered < 60, `${rendered} collection rows rendered`);
      // The tester and the footer stay in the window, below the collections.
      for (const what of [ctx.page.getByLabel('Testador de ;Atalhos'), rail.getByText('4 itens salvos')]) {
        const inWindow = await what.evaluate((el) => {
          const r = el.getBoundingClientRect();
          return r.top >= 0 && r.bottom <= innerHeight;
        });
        assert.ok(inWindow);
      }
      const last = rail.getByRole('button', { name: 'Pasta 1000', exact: true });
      await waitUntil(
        async () => {
          await rail
            .getByRole('button', { name: /^Pasta \d+$/ })
            .last()
            .hover();
          await ctx.page.mouse.wheel(0, 4000);
          return (await last.count()) === 1;
        },
        10000,
        () => 'the last collection',
      );
      await last.click();
      assert.equal(await last.getAttribute('aria-current'), 'true');
      await ctx.page.getByText('Nenhum item encontrado nesta visualização').waitFor();
    },
  },
];
