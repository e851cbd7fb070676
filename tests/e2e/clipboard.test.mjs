// The bar's clipboard widget on the real dock: text copied by another X client reaches the
// history when the popover opens, and "+ Print" captures the X clipboard's PNG through our
// osascript stand-in (xclip), puts the file's path on the clipboard and adds an image clip.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  clickAt,
  clipboardText,
  elementCentre,
  pasteScriptRunning,
  putOnClipboard,
  seedClipboardDock,
  startDock,
  stays,
  stopAll,
  until,
  xclipOut,
} from './support.mjs';

const TOOLTIP = 'Clipboard Inteligente, OCR & Inline Shortcuts (Ctrl+Alt+V p/ Quick Paste)';

let dock;

function seed(home) {
  seedClipboardDock(home, [
    { id: 'clip-old', content: 'um texto antigo', clip_type: 'text', pinned: false, timestamp: '09:00' },
  ]);
}

const library = () => JSON.parse(fs.readFileSync(path.join(dock.dataDir, 'clipboard_library.json'), 'utf8'));

const popoverOpen = () =>
  dock.wd.run('return !!document.querySelector(\'[role="dialog"][aria-label="Clipboard Inteligente"]\')');

/** Texts of the popover's rows, first to last. */
const rows = () =>
  dock.wd.run(
    'return Array.from(document.querySelectorAll(\'[aria-label="Itens do clipboard"] > li\')).map((li) => li.textContent)',
  );

const CAPTURE = 'button[title^="Captura a imagem/print atual do Ctrl+V"]';
const captureLabel = () => dock.wd.run('return document.querySelector(arguments[0]).textContent', CAPTURE);

/** A real click of the X pointer on the element's centre: a trusted user gesture for the page. */
async function click(css) {
  await clickAt(dock, await until(css, () => elementCentre(dock, css)), css);
}

before(async () => {
  dock = await startDock({ platform: true, seed });
  await until('the clipboard button', () => dock.wd.find(`button[aria-label="${TOOLTIP}"]`), 20000);
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

test('text copied in another X client is the newest clip once the popover opens, and is saved', async () => {
  // Desktop applications offer text under the MIME text type, which is what the webview reads.
  await putOnClipboard(dock, 'copiado em outro aplicativo', 'text/plain;charset=utf-8');
  await click(`button[aria-label="${TOOLTIP}"]`);
  await until('the popover', popoverOpen);
  const shown = await until('the copied text in the list', async () => {
    const list = await rows();
    return list.length === 2 && list;
  });
  assert.match(shown[0], /copiado em outro aplicativo/);
  assert.match(shown[1], /um texto antigo/);
  const saved = await until('the library file', () => {
    const clips = library().clips;
    return clips.length === 2 && clips;
  });
  assert.deepEqual(
    saved.map((c) => [c.content, c.clip_type, c.pinned]),
    [
      ['copiado em outro aplicativo', 'text', false],
      ['um texto antigo', 'text', false],
    ],
  );
});

test('"+ Print" with a PNG on the clipboard adds an image clip with its size and copies its path', async () => {
  const png = execFileSync('convert', ['-size', '7x5', 'xc:#ff0000', 'png:-']);
  await putOnClipboard(dock, png, 'image/png');
  if (!(await popoverOpen())) await click(`button[aria-label="${TOOLTIP}"]`);
  // Count the engine's clipboard writes: the path must go through the gesture-safe road.
  await dock.wd.run(`
    const clipboard = navigator.clipboard;
    const write = clipboard.write.bind(clipboard);
    window.__itemWrites = 0;
    clipboard.write = (items) => { window.__itemWrites += 1; return write(items); };`);
  await click(CAPTURE);
  const status = await until(
    'the capture to end',
    async () => {
      const text = await captureLabel();
      return text !== 'Capturando...' && text !== '+ Print' && text;
    },
    30000,
  );
  assert.equal(status, 'Caminho WSL copiado!');
  assert.equal(await dock.wd.run('return window.__itemWrites'), 1);

  const [clip] = library().clips;
  assert.equal(clip.clip_type, 'image');
  assert.equal(clip.dimensions, '7x5');
  assert.match(clip.id, /^clip-img-\d+$/);
  assert.match(clip.wsl_path, /\/norvix-clips\/clip-\d+\.png$/);
  assert.equal(clip.content, clip.wsl_path);
  assert.ok(clip.image_preview.startsWith('data:image/png;base64,'));
  assert.deepEqual(fs.readFileSync(clip.windows_path), png);
  assert.equal(clipboardText(dock.env), clip.wsl_path);

  // The popover switched to images and shows the capture with its size.
  const list = await rows();
  assert.equal(list.length, 1);
  assert.match(list[0], /Print 7x5/);
});

test('a paste of a text too long for one environment string puts the whole text on the clipboard', async () => {
  const text = `início ${'x'.repeat(200 * 1024)} fim`;
  assert.deepEqual(await dock.invoke('paste_into_active_app', { text }), { ok: null });
  await until('the text on the clipboard', () => clipboardText(dock.env) === text, 30000);
  await until('the paste script to end', () => !pasteScriptRunning(dock));
});

test('the shell reads copied text whole, past a NUL inside it', async () => {
  await putOnClipboard(dock, 'ab\0cd', 'UTF8_STRING');
  assert.deepEqual(await dock.invoke('plugin:clipboard-manager|read_text'), { ok: 'ab\0cd' });
});

test('"+ Print" with only text on the clipboard says there is no image and adds nothing', async () => {
  await putOnClipboard(dock, 'só texto', 'text/plain;charset=utf-8');
  if (!(await popoverOpen())) await click(`button[aria-label="${TOOLTIP}"]`);
  const before = library().clips.length;
  await click(CAPTURE);
  await until('the failure message', async () => (await captureLabel()) === 'Sem imagem no Ctrl+V', 30000);
  assert.equal(library().clips.length, before);
  assert.equal(clipboardText(dock.env), 'só texto');
});

test('text recognition reads the captured image, and "Imagem" puts its pixels back on the clipboard', async () => {
  const png = execFileSync('convert', [
    '-background',
    'white',
    '-fill',
    'black',
    '-font',
    '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
    '-pointsize',
    '64',
    'label:NORVIX 42',
    'png:-',
  ]);
  await putOnClipboard(dock, png, 'image/png');
  if (!(await popoverOpen())) await click(`button[aria-label="${TOOLTIP}"]`);
  await click(CAPTURE);
  const newest = await until(
    'the new capture',
    () => {
      const [clip] = library().clips;
      return (
        clip?.clip_type === 'image' &&
        fs.existsSync(clip.windows_path) &&
        fs.readFileSync(clip.windows_path).equals(png) &&
        clip
      );
    },
    30000,
  );

  const first = '[aria-label="Itens do clipboard"] > li:first-child';
  await click(`${first} button[title="Extrair texto contido na imagem via OCR Offline"]`);
  const recognised = await until(
    'the recognised text',
    () => library().clips.find((c) => c.id === newest.id)?.ocr_text,
    60000,
  );
  assert.match(recognised, /NORVIX 42/);
  const panel = await until('the unfolded text', () =>
    dock.wd.run(
      'const li = document.querySelector(arguments[0]); return li.textContent.includes("Texto Extraído (OCR)") && li.textContent;',
      first,
    ),
  );
  assert.match(panel, /NORVIX 42/);

  await putOnClipboard(dock, 'outra coisa', 'text/plain;charset=utf-8');
  await click(`${first} button[title="Colocar a imagem em pixels de volta no Ctrl+V"]`);
  const xclip = (target) => xclipOut(dock.env, target);
  await until('an image on the clipboard', () => xclip('TARGETS').toString().split('\n').includes('image/png'));
  assert.deepEqual(xclip('image/png'), png);
  // The fallback text was not written over the pixels.
  await stays('the image on the clipboard', () => xclip('TARGETS').toString().split('\n').includes('image/png'), 500);
});
