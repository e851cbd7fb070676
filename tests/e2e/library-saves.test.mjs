// The library's saves under steady use on the real dock: a library of tens of megabytes saved by
// the dock window and the library window in turn, captures in quick succession, and refusals at
// a lowered size limit, each checked in the library file and on the screen.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import {
  offerImageOnClipboard,
  pngImage,
  seedClipboardDock,
  putOnClipboard,
  quickPasteOpen,
  startDock,
  stopAll,
  until,
  xclipOut,
} from './support.mjs';

const ADDRESS = 'norvix://localhost/.preview/';

let docks = [];

after(async () => {
  for (const dock of docks) await dock.stop();
  await stopAll();
});

const libraryFile = (dock) => JSON.parse(fs.readFileSync(path.join(dock.dataDir, 'clipboard_library.json'), 'utf8'));

async function buttonInPage(dock, text) {
  const found = await until(`the button ${text}`, () =>
    dock.wd.run(
      'return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0]) || null',
      text,
    ),
  );
  return Object.values(found)[0];
}

// Toasts last 2.4 s, which a busy machine's WebDriver round trips can miss: the page records each.
const watchToasts = (dock) =>
  dock.wd.run(`
    window.__toasts = [];
    const box = document.querySelector('[role=status]');
    new MutationObserver(() => box.textContent && window.__toasts.push(box.textContent))
      .observe(box, { subtree: true, childList: true, characterData: true });`);
const toasts = (dock) => dock.wd.run('return window.__toasts');

// Real keys for the dock: X focus on its window, then the key through the X server.
function keysToMain(dock, keys) {
  dock.x('xdotool', ['windowfocus', '--sync', dock.win('main').id]);
  dock.x('xdotool', ['key', '--clearmodifiers', keys]);
}

async function openLibrary(dock) {
  keysToMain(dock, 'ctrl+alt+l');
  await until('the library window on screen', () => dock.win('clipboard-library').viewable);
  await dock.wd.switchTo(dock.handles['clipboard-library']);
  await until(
    'the library page with its clips',
    async () => (await dock.wd.run('return document.body.innerText')).includes('itens salvos'),
    60000,
  );
}

test('saves from both windows of a big library keep every text and every capture, each with its picture', async () => {
  // 36 pictures of 1 MiB of data and 40 texts: a library of about 36 MB.
  const pictures = Array.from({ length: 36 }, (_, i) => ({
    id: `clip-img-seed-${i}`,
    content: `/tmp/seed-${i}.png`,
    clip_type: 'image',
    pinned: true,
    timestamp: '09:00',
    image_preview: `data:image/png;base64,${crypto.randomBytes(768 * 1024).toString('base64')}`,
  }));
  const texts = Array.from({ length: 40 }, (_, i) => ({
    id: `clip-seed-${i}`,
    content: `semente ${i}`,
    clip_type: 'text',
    pinned: false,
    timestamp: '09:00',
  }));
  const dock = await startDock({ platform: true, seed: (home) => seedClipboardDock(home, [...pictures, ...texts]) });
  docks.push(dock);
  await openLibrary(dock);

  await watchToasts(dock);
  const rounds = 4;
  for (let i = 1; i <= rounds; i++) {
    // A text copied in another program, taken by the dock window's quick paste, which saves.
    await putOnClipboard(dock, `copiado na rodada ${i}`);
    keysToMain(dock, 'ctrl+alt+v');
    await dock.wd.switchTo(dock.handles.main);
    await until('quick paste open', () => quickPasteOpen(dock), 30000);
    dock.key('Escape');
    // Then a new picture, captured in the library window while the dock's save may still run.
    const shot = path.join(dock.tmp, `shot-${i}.png`);
    fs.writeFileSync(shot, pngImage(64, 48, { noise: true }));
    const owner = await offerImageOnClipboard(dock, shot);
    await dock.wd.switchTo(dock.handles['clipboard-library']);
    await dock.wd.click(await buttonInPage(dock, '+ Capturar Print do Ctrl+V'));
    // The capture has read the picture and its path has reached the clipboard: the next round's
    // copy will not be replaced by it.
    await until(
      `capture ${i} on the clipboard`,
      () => {
        const dir = path.join(dock.tmp, 'norvix-clips');
        const names = fs.existsSync(dir) ? fs.readdirSync(dir).sort() : [];
        if (names.length < i) return false;
        try {
          return xclipOut(dock.env, 'UTF8_STRING').toString() === path.join(dir, names.at(-1));
        } catch {
          return false;
        }
      },
      30000,
    );
    if (owner.exitCode === null) owner.kill();
  }

  const settled = await until(
    'every text and capture in the file',
    () => {
      const lib = libraryFile(dock);
      const made = lib.clips.filter((c) => c.clip_type === 'image' && !c.id.startsWith('clip-img-seed-'));
      const copied = lib.clips.filter((c) => c.content.startsWith('copiado na rodada '));
      return made.length === rounds && copied.length === rounds && lib;
    },
    120000,
  ).catch(() => libraryFile(dock));
  const made = settled.clips.filter((c) => c.clip_type === 'image' && !c.id.startsWith('clip-img-seed-'));
  const copied = settled.clips.filter((c) => c.content.startsWith('copiado na rodada ')).map((c) => c.content);
  assert.deepEqual(
    copied.sort(),
    Array.from({ length: rounds }, (_, i) => `copiado na rodada ${i + 1}`),
  );
  assert.equal(made.length, rounds, 'every capture is a clip');
  for (const clip of [...made, ...settled.clips.filter((c) => c.id.startsWith('clip-img-seed-'))]) {
    assert.ok(!String(clip.image_preview).startsWith(ADDRESS), `${clip.id} holds an address`);
    assert.ok(String(clip.image_preview).startsWith('data:image/'), `${clip.id} holds its picture`);
  }
  assert.equal(settled.clips.filter((c) => c.id.startsWith('clip-img-seed-')).length, pictures.length);
});

test('three quick captures through the page are all kept, in order, with their pictures', async () => {
  const dock = docks[0];
  await dock.wd.switchTo(dock.handles['clipboard-library']);
  const before = new Set(libraryFile(dock).clips.map((c) => c.id));
  const shot = path.join(dock.tmp, 'quick.png');
  fs.writeFileSync(shot, pngImage(64, 48, { noise: true }));
  const owner = await offerImageOnClipboard(dock, shot);
  await watchToasts(dock);
  const button = await buttonInPage(dock, '+ Capturar Print do Ctrl+V');
  // Each click while the capture before it is still on its way.
  for (let i = 0; i < 3; i++) {
    await dock.wd.run('arguments[0].click()', { 'element-6066-11e4-a52e-4f735466cecf': button });
  }
  const made = await until(
    'three captures in the file',
    () => {
      const fresh = libraryFile(dock).clips.filter((c) => c.clip_type === 'image' && !before.has(c.id));
      return fresh.length === 3 && fresh;
    },
    90000,
  ).catch(() => libraryFile(dock).clips.filter((c) => c.clip_type === 'image' && !before.has(c.id)));
  if (owner.exitCode === null) owner.kill();
  assert.equal(made.length, 3);
  // Newest first: the capture files' names carry their times.
  const stamps = made.map((c) => Number(c.content.match(/clip-(\d+)\.png$/)[1]));
  assert.deepEqual(
    stamps,
    [...stamps].sort((a, b) => b - a),
  );
  for (const clip of made) assert.ok(String(clip.image_preview).startsWith('data:image/'), clip.id);
  assert.ok(!(await toasts(dock)).some((t) => t.includes('Nenhuma imagem')), (await toasts(dock)).join(' | '));
});

test('at the size limit the native reason is shown wherever the save was asked, and nothing typed is lost', async () => {
  const filler = {
    id: 'clip-grande',
    content: 'nota',
    clip_type: 'text',
    pinned: true,
    timestamp: '09:00',
    ocr_text: 'x'.repeat(40 * 1024),
  };
  const limit = 48 * 1024;
  const sized = await startDock({
    platform: true,
    seed: (home) => seedClipboardDock(home, [filler]),
    env: { NORVIX_MAX_DATA_FILE_BYTES: String(limit) },
  });
  docks.push(sized);
  await openLibrary(sized);
  await watchToasts(sized);
  const file = path.join(sized.dataDir, 'clipboard_library.json');
  await until('the library file as the dock reads it', () => fs.existsSync(file));
  const kept = fs.readFileSync(file, 'utf8');
  const refusal = new RegExp(
    `^✕ Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com \\d+ bytes, acima do limite de ${limit} bytes que o Norvix Dock consegue ler; remova algumas imagens ou clipes e tente de novo\\.$`,
  );
  // A toast equal to the one still shown would change nothing on the page: each waits for none.
  const noToast = () =>
    until(
      'no toast left from before',
      async () => (await sized.wd.run('return document.querySelector("[role=status]").textContent')) === '',
    );
  const refusedToast = async (what) => {
    const shown = await until(`${what}: the refusal shown`, async () =>
      (await toasts(sized)).find((t) => refusal.test(t)),
    );
    assert.match(shown, refusal);
    await sized.wd.run('window.__toasts.length = 0');
  };

  // A capture that would pass the limit: the reason, not "no picture", and the user's picture
  // back on the clipboard in place of the path.
  const shot = path.join(sized.tmp, 'big.png');
  fs.writeFileSync(shot, pngImage(96, 96, { noise: true }));
  const owner = await offerImageOnClipboard(sized, shot);
  await sized.wd.click(await buttonInPage(sized, '+ Capturar Print do Ctrl+V'));
  await refusedToast('the capture');
  assert.ok(!(await toasts(sized)).some((t) => t.includes('Nenhuma imagem')));
  if (owner.exitCode === null) owner.kill();
  await until('the picture back on the clipboard', () => {
    try {
      return xclipOut(sized.env, 'image/png').equals(fs.readFileSync(shot));
    } catch {
      return false;
    }
  });

  // A snippet too big: the dialog stays open with its text, no success is told.
  await sized.wd.click(await buttonInPage(sized, 'Novo Snippet / ;Atalho'));
  const long = 'snippet '.repeat(2000);
  await sized.wd.run(
    `const area = document.querySelector('[role=dialog] textarea');
     Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[0]);
     area.dispatchEvent(new Event('input', { bubbles: true }));`,
    long,
  );
  await noToast();
  await sized.wd.click(await buttonInPage(sized, 'Salvar Snippet'));
  await refusedToast('the snippet');
  const dialogText = await sized.wd.run(
    'const d = document.querySelector("[role=dialog]"); return d && d.querySelector("textarea").value',
  );
  assert.equal(dialogText, long);
  assert.ok(!(await toasts(sized)).some((t) => t.includes('adicionado')));
  await sized.wd.click(await buttonInPage(sized, 'Cancelar'));

  // A note too big: the reason, never "updated".
  await sized.wd.run(
    `const area = document.getElementById('lib-note');
     Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[0]);
     area.dispatchEvent(new Event('input', { bubbles: true }));`,
    'nota '.repeat(12000),
  );
  await noToast();
  await sized.wd.click(await buttonInPage(sized, 'Salvar Nota/OCR'));
  await refusedToast('the note');
  assert.ok(!(await toasts(sized)).some((t) => t.includes('atualizado')));
  assert.equal(fs.readFileSync(file, 'utf8'), kept);
});
