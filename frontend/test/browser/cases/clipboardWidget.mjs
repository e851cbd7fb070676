// The bar's clipboard widget in a real engine: layout, focus, keys, the real clipboard and the
// policy, with the popover driven by role and visible text.
import assert from 'node:assert/strict';
import { CLIPBOARD_TOOLTIP, clip, clipboardDock, pngDataUrl } from '../rig/fixtures.mjs';
import { HEBREW, HEBREW_FIRST, firstWordShown } from '../rig/bidi.mjs';
import { staysFor, waitUntil } from '../rig/harness.mjs';

const SEARCH = 'Buscar texto, texto OCR em print, ;atalho ou cor...';
const MASK = '••••••••••••••••••••';
const CAPTURE = {
  windows_path: '/tmp/norvix-clips/clip-9.png',
  wsl_path: '/tmp/norvix-clips/clip-9.png',
  data_url: '',
  dimensions: '800x600',
};

const image = (id, extra = {}) =>
  clip(id, {
    clip_type: 'image',
    content: `/tmp/norvix-clips/${id}.png`,
    wsl_path: `/tmp/norvix-clips/${id}.png`,
    windows_path: `/tmp/norvix-clips/${id}.png`,
    dimensions: '640x480',
    ...extra,
  });

const LIBRARY = [
  clip('snip', { content: 'Bem-vindo à equipe!', shortcut: ';welcome', pinned: true }),
  clip('pin', { content: 'texto fixado', pinned: true }),
  clip('code', { content: 'git status', clip_type: 'code' }),
  clip('link', { content: 'https://exemplo.com.br', clip_type: 'link' }),
  clip('color', { content: 'rgb(1,2,3);background-image:url(https://example.com/x.png)', clip_type: 'color' }),
  image('img', { ocr_text: 'Total: ABC 42' }),
  clip('secret', { content: 'ghp_abcdefghijklmnopqrstuvwxyz', is_sensitive: true }),
  clip('plain', { content: 'Uma frase qualquer' }),
];

const open = ({ clips = LIBRARY, ...rest } = {}) => clipboardDock({ clips, ...rest });

async function openPopover(ctx) {
  await ctx.page.bringToFront();
  // The browser's clipboard outlives a case; opening would take its text into the list.
  await ctx.page.evaluate(() => navigator.clipboard.writeText(''));
  const button = ctx.page.getByRole('button', { name: CLIPBOARD_TOOLTIP });
  await button.click();
  const popover = ctx.page.getByRole('dialog', { name: 'Clipboard Inteligente' });
  await popover.waitFor();
  return popover;
}

const rows = (ctx) => ctx.page.getByRole('list', { name: 'Itens do clipboard' }).getByRole('listitem');
const clipboardText = (ctx) => ctx.page.evaluate(() => navigator.clipboard.readText());
const captureButton = (ctx) => ctx.page.getByTitle(/^Captura a imagem\/print atual do Ctrl\+V/);

async function waitForClipboard(ctx, text) {
  await waitUntil(
    async () => (await clipboardText(ctx)) === text,
    5000,
    () => `clipboard to hold ${JSON.stringify(text)}`,
  );
}

export const cases = [
  {
    name: 'the popover stands 80 px above the bottom edge and 24 px from the right, above the bar',
    open: open(),
    async run(ctx) {
      const popover = await openPopover(ctx);
      const box = await popover.evaluate((el) => {
        const r = el.getBoundingClientRect();
        return {
          bottom: innerHeight - r.bottom,
          right: innerWidth - r.right,
          width: r.width,
          z: getComputedStyle(el).zIndex,
        };
      });
      assert.deepEqual(box, { bottom: 80, right: 24, width: 375, z: '50' });
      assert.equal(await popover.getAttribute('data-dock-interactive'), 'true');
    },
  },
  {
    name: 'with the bar on top the popover opens 80 px below the window top',
    open: open({ barPosition: 'top' }),
    async run(ctx) {
      const popover = await openPopover(ctx);
      const top = await popover.evaluate((el) => el.getBoundingClientRect().top);
      assert.equal(top, 80);
    },
  },

  {
    name: 'search with blanks and capitals, categories, the empty text and a masked sensitive clip',
    open: open(),
    async run(ctx) {
      const popover = await openPopover(ctx);
      assert.equal(await rows(ctx).count(), LIBRARY.length);
      const search = popover.getByPlaceholder(SEARCH);
      await search.fill('  GIT  ');
      assert.deepEqual(await rows(ctx).allTextContents(), [await rows(ctx).first().textContent()]);
      assert.match(await rows(ctx).first().textContent(), /git status/);
      await search.fill(' total: abc ');
      assert.match(await rows(ctx).first().textContent(), /Texto OCR extraído/);
      await search.fill('ghp_');
      assert.equal(await rows(ctx).count(), 1);
      await popover.getByText(MASK).waitFor();
      assert.equal(await popover.getByText(/ghp_/).count(), 0);
      await search.fill('');
      for (const [label, count] of [
        ['Imagens & OCR', 1],
        [';Atalhos', 1],
        ['Fixos', 2],
        ['Código', 1],
        ['Links', 1],
        ['Cores', 1],
        ['Todos', LIBRARY.length],
      ]) {
        await popover.getByRole('button', { name: label, exact: true }).click();
        assert.equal(await rows(ctx).count(), count, label);
      }
      await search.fill('nada disso');
      await popover.getByText('Nenhum item encontrado nesta categoria').waitFor();
      await popover.getByRole('button', { name: 'Imagens & OCR' }).click();
      await popover.getByRole('button', { name: 'Capturar imagem atual do Ctrl+V' }).waitFor();
    },
  },

  {
    name: 'a colour clip paints its swatch without adding a declaration or a request',
    open: open(),
    async run(ctx) {
      const popover = await openPopover(ctx);
      const swatch = popover.getByTitle(/^Cor: /);
      const look = await swatch.evaluate((el) => ({
        image: getComputedStyle(el).backgroundImage,
        attr: el.getAttribute('style') ?? '',
      }));
      assert.equal(look.image, 'none');
      assert.ok(!look.attr.includes('url'), look.attr);
      await staysFor(
        () => ctx.requested(/example\.com/).length === 0,
        200,
        () => `no request: ${ctx.requested(/example\.com/)}`,
      );
    },
  },

  {
    name: 'a row click and the digit keys copy to the real clipboard; a digit in the search field is typed; Ctrl+Alt+1 copies nothing',
    open: open(),
    async run(ctx) {
      const popover = await openPopover(ctx);
      await rows(ctx).filter({ hasText: 'Uma frase qualquer' }).click();
      await waitForClipboard(ctx, 'Uma frase qualquer');
      await popover.getByRole('button', { name: 'Fixos' }).click();
      await ctx.page.keyboard.press('2');
      await waitForClipboard(ctx, 'texto fixado');
      await ctx.page.evaluate(() => navigator.clipboard.writeText('antes'));
      await ctx.page.keyboard.press('Control+Alt+1');
      await staysFor(
        async () => (await clipboardText(ctx)) === 'antes',
        200,
        () => 'the clipboard untouched',
      );
      const search = popover.getByPlaceholder(SEARCH);
      await search.click();
      await ctx.page.keyboard.press('1');
      assert.equal(await search.inputValue(), '1');
      assert.equal(await clipboardText(ctx), 'antes');
    },
  },

  {
    name: 'Escape closes the clip menu, then the shortcut editor, then the popover',
    open: open(),
    async run(ctx) {
      const popover = await openPopover(ctx);
      const row = rows(ctx).filter({ hasText: 'Uma frase qualquer' });
      await row.hover();
      await row.getByRole('button', { name: 'Definir atalho inline (ex: ;welcome)' }).click();
      const editor = popover.getByRole('textbox', { name: 'Atalho inline' });
      await editor.waitFor();
      await row.click({ button: 'right' });
      const menu = ctx.page.getByRole('menu', { name: 'Opções do Clip' });
      await menu.waitFor();
      assert.equal(await menu.evaluate((el) => getComputedStyle(el).zIndex), '70');
      // The heading reads as written.
      assert.equal(await menu.evaluate((el) => el.firstElementChild.innerText), 'Opções do Clip');
      await ctx.page.keyboard.press('Escape');
      await menu.waitFor({ state: 'detached' });
      assert.ok(await editor.isVisible());
      await ctx.page.keyboard.press('Escape');
      await editor.waitFor({ state: 'detached' });
      assert.ok(await popover.isVisible());
      await ctx.page.keyboard.press('Escape');
      await popover.waitFor({ state: 'detached' });
    },
  },

  {
    name: 'the shortcut editor normalises what it saves; clearing keeps pinned clips and snippets',
    open: open({ clips: [clip('a'), clip('b'), clip('c'), clip('p', { pinned: true })] }),
    async run(ctx) {
      const popover = await openPopover(ctx);
      for (const [id, typed, saved] of [
        ['a', 'build', ';build'],
        ['b', ' ;x ', ';x'],
        ['a', ';', undefined],
      ]) {
        const row = rows(ctx).filter({ hasText: `texto ${id}` });
        await row.hover();
        await row.getByRole('button', { name: 'Definir atalho inline (ex: ;welcome)' }).click();
        await popover.getByRole('textbox', { name: 'Atalho inline' }).fill(typed);
        await popover.getByRole('button', { name: 'Salvar ;Atalho' }).click();
        const shortcut = await ctx.hooks(
          (h, clipId) => h.useClipboardStore.getState().clips.find((c) => c.id === clipId).shortcut ?? null,
          id,
        );
        assert.equal(shortcut, saved ?? null, `${JSON.stringify(typed)}`);
      }
      await popover.getByRole('button', { name: 'Limpar itens não fixados' }).click();
      await waitUntil(async () => (await rows(ctx).count()) === 2);
      const ids = await ctx.hooks((h) => h.useClipboardStore.getState().clips.map((c) => c.id));
      assert.deepEqual(ids, ['p', 'b']);
      const saved = ctx.rec.calls
        .filter((c) => c.cmd === 'save_clipboard_library')
        .at(-1)
        .args.data.clips.map((c) => c.id);
      assert.deepEqual(saved, ['p', 'b']);
    },
  },

  {
    name: 'a capture puts the path on the real clipboard, lists the image and says so; without an image it says "Sem imagem no Ctrl+V"',
    open: open({ clips: [clip('a')], answers: { save_clipboard_image_for_wsl: { reply: CAPTURE } } }),
    async run(ctx) {
      const popover = await openPopover(ctx);
      await popover.getByRole('button', { name: 'Links' }).click();
      await captureButton(ctx).click();
      await popover.getByRole('button', { name: 'Caminho WSL copiado!' }).waitFor();
      await waitForClipboard(ctx, CAPTURE.wsl_path);
      assert.equal(await popover.getByRole('button', { name: 'Imagens & OCR' }).getAttribute('aria-pressed'), 'true');
      await popover.getByText('Print 800x600').waitFor();

      ctx.answers.save_clipboard_image_for_wsl = {
        reject: 'Nenhuma imagem encontrada na área de transferência do macOS.',
      };
      await ctx.page.evaluate(() => navigator.clipboard.writeText('só texto'));
      await popover.getByRole('button', { name: 'Links' }).click();
      await captureButton(ctx).click();
      await popover.getByRole('button', { name: 'Sem imagem no Ctrl+V' }).waitFor();
      assert.equal(await popover.getByRole('button', { name: 'Links' }).getAttribute('aria-pressed'), 'true');
      assert.equal(await clipboardText(ctx), 'só texto');
    },
  },

  {
    name: 'text recognition unfolds the text it found; a failed one says "Erro no OCR"',
    open: open({
      clips: [image('i'), image('j')],
      answers: {
        extract_image_ocr: (args) =>
          args.windowsPath.endsWith('i.png')
            ? { reply: 'linha 1\nlinha 2' }
            : { reject: 'Não foi possível extrair texto desta imagem no macOS.' },
      },
    }),
    async run(ctx) {
      const popover = await openPopover(ctx);
      const first = rows(ctx).filter({ hasText: '/tmp/norvix-clips/i.png' });
      await first.getByRole('button', { name: 'Extrair OCR' }).click();
      await first.getByText('🔍 Texto Extraído (OCR):').waitFor();
      assert.match(await first.textContent(), /linha 1\s*linha 2/);
      await first.getByRole('button', { name: 'Copiar Texto OCR' }).click();
      await waitForClipboard(ctx, 'linha 1\nlinha 2');
      await first.getByRole('button', { name: 'Copiado!' }).waitFor();

      await rows(ctx)
        .filter({ hasText: '/tmp/norvix-clips/j.png' })
        .getByRole('button', { name: 'Extrair OCR' })
        .click();
      await popover.getByRole('button', { name: 'Erro no OCR' }).waitFor();
    },
  },

  {
    name: 'an image file that cannot be copied leaves its content on the clipboard as text',
    open: open({
      clips: [image('i', { content: '/mnt/c/clips/i.png' })],
      answers: { copy_image_file_to_clipboard: { reject: 'Arquivo de imagem não encontrado.' } },
    }),
    async run(ctx) {
      await openPopover(ctx);
      await rows(ctx).first().getByRole('button', { name: 'Imagem' }).click();
      await waitForClipboard(ctx, '/mnt/c/clips/i.png');
      assert.deepEqual(
        ctx.rec.calls.filter((c) => c.cmd === 'copy_image_file_to_clipboard').map((c) => c.args),
        [{ windowsPath: '/tmp/norvix-clips/i.png' }],
      );
    },
  },

  {
    name: 'an image copy that works is not overwritten by the fallback text',
    open: open({ clips: [image('i')] }),
    async run(ctx) {
      await openPopover(ctx);
      await ctx.page.evaluate(() => navigator.clipboard.writeText('antes'));
      await rows(ctx).first().getByRole('button', { name: 'Imagem' }).click();
      await ctx.waitForCalls('copy_image_file_to_clipboard');
      await waitUntil(async () =>
        /emerald/.test(await rows(ctx).first().getByRole('button', { name: 'Imagem' }).getAttribute('class')),
      );
      await staysFor(
        async () => (await clipboardText(ctx)) === 'antes',
        200,
        () => 'the clipboard untouched',
      );
    },
  },
  {
    name: 'a screenshot preview is drawn at the thumbnail size, not at its own',
    open: open({ clips: [image('shot', { image_preview: pngDataUrl(1600, 1000) })] }),
    async run(ctx) {
      const popover = await openPopover(ctx);
      const thumb = popover.getByAltText('Preview');
      await thumb.waitFor();
      const drawn = await thumb.evaluate(async (img) => {
        await img.decode();
        return {
          w: img.naturalWidth,
          h: img.naturalHeight,
          dpr: devicePixelRatio,
          data: img.src.startsWith('data:image/'),
        };
      });
      assert.ok(drawn.data);
      assert.equal(drawn.h, Math.ceil(28 * drawn.dpr));
      assert.equal(drawn.w, Math.round(1600 * (drawn.h / 1000)));
    },
  },
  // Each status the capture shows, as the native side leads to it.
  ...[
    ['Sem imagem no Ctrl+V', { reject: 'Nenhuma imagem encontrada na área de transferência do macOS.' }],
    ['Caminho WSL copiado!', { reply: CAPTURE }],
    ['Capturando...', () => new Promise(() => {})],
  ].map(([status, answer]) => ({
    name: `the header stays one line at 375 px and shows "+ Print", then "${status}", whole`,
    open: open({ clips: [clip('a')], answers: { save_clipboard_image_for_wsl: answer } }),
    async run(ctx) {
      const popover = await openPopover(ctx);
      // Each text of the header is one line box (a wrapped one has a box per line); no button's
      // label is cut (its text as wide as it needs); the header's height does not change.
      const header = () =>
        popover.evaluate((el) => {
          const row = el.firstElementChild;
          const lines = [];
          const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (!node.data.trim()) continue;
            const range = document.createRange();
            range.selectNodeContents(node);
            const tops = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
            lines.push([node.data, tops.size]);
          }
          const cut = [...row.querySelectorAll('button, button *')]
            .filter((b) => b.scrollWidth > b.clientWidth + 0.5 || getComputedStyle(b).textOverflow === 'ellipsis')
            .map((b) => b.textContent);
          return { height: row.getBoundingClientRect().height, lines, cut };
        });
      const before = await header();
      assert.deepEqual(
        before.lines,
        ['Clipboard Inteligente', 'Quick Paste', 'Biblioteca', '+ Print'].map((t) => [t, 1]),
      );
      assert.deepEqual(before.cut, []);
      await captureButton(ctx).click();
      await popover.getByRole('button', { name: status }).waitFor();
      const after = await header();
      assert.deepEqual(
        after.lines,
        before.lines.map(([t]) => [t === '+ Print' ? status : t, 1]),
      );
      assert.deepEqual(after.cut, []);
      assert.equal(after.height, before.height);
    },
  })),

  {
    name: "a right-to-left clip's row shows its first word",
    open: open({ clips: [clip('he', { content: HEBREW })] }),
    async run(ctx) {
      await openPopover(ctx);
      const text = rows(ctx).first().locator('div[dir]').first();
      assert.deepEqual(await firstWordShown(text, HEBREW_FIRST), { direction: 'rtl', shown: true });
    },
  },
];
