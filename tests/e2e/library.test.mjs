// The clipboard library window on the real dock under Xvfb: opened from the dock's keys, a capture
// of a real clipboard image, a snippet that the dock expands, a paste into another X client.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  focusedEntryText,
  pngImage,
  offerImageOnClipboard,
  pasteScriptRunning,
  sleep,
  startDock,
  startZenity,
  stopAll,
  until,
} from './support.mjs';

let dock;

before(async () => {
  dock = await startDock({ platform: true });
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

const libraryFile = () => JSON.parse(fs.readFileSync(path.join(dock.dataDir, 'clipboard_library.json'), 'utf8'));

// An element found by a script in the current page, as a WebDriver element id.
async function element(script, ...args) {
  const found = await dock.wd.run(script, ...args);
  assert.ok(found, `no element for ${script}`);
  return Object.values(found)[0];
}
const button = (text) =>
  element(
    'return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0]) || null',
    text,
  );
const byPlaceholder = (text) => element('return document.querySelector(`[placeholder="${arguments[0]}"]`)', text);
const typeInto = (id, text) => dock.wd.request('POST', `${dock.wd.session}/element/${id}/value`, { text });
// Toasts last 2.4 s, which a busy machine's WebDriver round trips can miss: the page records each.
const watchToasts = () =>
  dock.wd.run(`
    window.__toasts = [];
    const box = document.querySelector('[role=status]');
    new MutationObserver(() => box.textContent && window.__toasts.push(box.textContent))
      .observe(box, { subtree: true, childList: true, characterData: true });`);
const toastShown = (text) =>
  until(`the toast ${text}`, () => dock.wd.run('return window.__toasts.includes(arguments[0])', text));
const bodyText = () => dock.wd.run('return document.body.innerText');

// Real keys for the dock: X focus on its window, then the key through the X server.
function keysToMain(keys) {
  dock.x('xdotool', ['windowfocus', '--sync', dock.win('main').id]);
  dock.x('xdotool', ['key', '--clearmodifiers', keys]);
}

// The centre of an element of a page, on the screen.
async function screenPoint(label, id) {
  const rect = await dock.wd.run(
    'const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];',
    { 'element-6066-11e4-a52e-4f735466cecf': id },
  );
  const info = dock.x('xwininfo', ['-id', dock.win(label).id]);
  const left = Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]);
  const top = Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]);
  return [Math.round(left + rect[0]), Math.round(top + rect[1])];
}

async function openLibraryWithKeys() {
  keysToMain('ctrl+alt+l');
  await until('the library window on screen', () => dock.win('clipboard-library').viewable);
  await dock.wd.switchTo(dock.handles['clipboard-library']);
  await until('the library page', async () => (await bodyText()).includes('Timeline Visual'));
}

test('Ctrl+Alt+L on the dock shows the library window with the sample library', async () => {
  assert.equal(dock.win('clipboard-library').viewable, false);
  await openLibraryWithKeys();
  // The page is up before its library: the clips arrive with the load's reply.
  const shown = [
    'Biblioteca de Clipboard, OCR & Inline Shortcuts',
    'Respostas & Templates',
    'npm run build:desktop',
    '#06B6D4',
    '3 itens salvos',
  ];
  // The rail renders its rows once measured, a frame after the count: wait for every text.
  await until('the sample library in the page', async () => {
    const now = await bodyText();
    return shown.every((t) => now.includes(t));
  }).catch(() => undefined);
  const text = await bodyText();
  for (const expected of shown) assert.ok(text.includes(expected), `${expected} in the page`);
  assert.match(text, /Olá! Seja muito bem-vindo ao Norvix Dock\./);
});

test('a capture takes the image on the X clipboard and puts its path there', async () => {
  const file = path.join(dock.tmp, 'shot.png');
  fs.writeFileSync(file, pngImage(40, 30));
  const owner = await offerImageOnClipboard(dock, file);
  await watchToasts();
  await dock.wd.click(await button('+ Capturar Print do Ctrl+V'));
  await toastShown('✓ Print capturado e adicionado à biblioteca!');

  const clip = await until('the capture in the library file', () =>
    libraryFile().clips.find((c) => c.clip_type === 'image'),
  );
  assert.match(clip.content, /\/norvix-clips\/clip-\d+\.png$/);
  assert.equal(clip.dimensions, '40x30');
  assert.ok(fs.existsSync(clip.windows_path));
  assert.ok((await bodyText()).includes('40x30'), 'the card shows the size');
  const onClipboard = await until('the path on the clipboard', () => {
    const text = dock.x('xclip', ['-selection', 'clipboard', '-o']);
    return text === clip.wsl_path && text;
  });
  assert.equal(onClipboard, clip.wsl_path);
  if (owner.exitCode === null) owner.kill();
});

test('a new snippet is saved in the library file and expands in the dock palette', async () => {
  await dock.wd.switchTo(dock.handles['clipboard-library']);
  await watchToasts();
  await dock.wd.click(await button('Novo Snippet / ;Atalho'));
  const shortcut = await byPlaceholder(';welcome');
  await dock.wd.request('POST', `${dock.wd.session}/element/${shortcut}/clear`, {});
  await typeInto(shortcut, 'assinatura');
  // Tab reaches the folder list, which shows its ring: WebKitGTK draws no shadow on a native list.
  await typeInto(shortcut, '\uE004');
  const ring = await until('the folder list focused', () =>
    dock.wd.run(`const e = document.activeElement;
      if (!e || e.id !== 'lib-snippet-collection') return null;
      const s = getComputedStyle(e);
      return { focusVisible: e.matches(':focus-visible'), outline: s.outlineStyle === 'none' ? 'none' : s.outlineColor };`),
  );
  assert.ok(ring.focusVisible && !/^(none|transparent|rgba\(.*,\s*0\))$/.test(ring.outline), JSON.stringify(ring));
  await typeInto(await byPlaceholder('Digite o texto completo que será inserido...'), '  Abraços, equipe Norvix  ');
  await dock.wd.click(await button('Salvar Snippet'));
  await toastShown('✓ Novo snippet / atalho adicionado!');

  const saved = await until('the snippet in the file', () =>
    libraryFile().clips.find((c) => c.shortcut === ';assinatura'),
  );
  assert.deepEqual(
    { content: saved.content, pinned: saved.pinned, first: libraryFile().clips[0].id === saved.id },
    { content: 'Abraços, equipe Norvix', pinned: true, first: true },
  );

  // The dock reloads its copy on the save's event; its palette field expands the shortcut typed.
  await dock.wd.switchTo(dock.handles.main);
  keysToMain('ctrl+alt+p');
  const field = () => dock.wd.run('const f = document.querySelector("input[role=combobox]"); return f && f.value');
  await until('the palette field', async () => (await field()) === '');
  await until('the palette field has the focus', () =>
    dock.wd.run('return document.activeElement && document.activeElement.getAttribute("role") === "combobox"'),
  );
  // Typed again until the dock's copy has the snippet: its reload follows the save's event.
  const expanded = await until('the expansion', async () => {
    dock.x('xdotool', ['key', '--clearmodifiers', 'ctrl+a', 'BackSpace']);
    dock.x('xdotool', ['type', '--delay', '30', 'Oi ;assinatura ']);
    const typed = await until('the typed text', async () => {
      const value = await field();
      return value.endsWith(';assinatura ') || value.endsWith('Norvix ') ? value : '';
    });
    return typed.endsWith('Norvix ') ? typed : '';
  });
  assert.equal(expanded, 'Oi Abraços, equipe Norvix ');
  keysToMain('Escape');
});

test('"Colar no App" hides the window and the text reaches the application in front', async () => {
  const { id: targetId, output } = await startZenity(dock, 'Destino da colagem', ['--entry', '--text', 'Cole aqui']);
  dock.x('xdotool', ['windowmove', '--sync', targetId, '0', '0']); // clear of the library window
  // The user works in the other application, then calls the library from the dock.
  dock.x('xdotool', ['windowfocus', '--sync', targetId]);
  await until(
    'the entry window to hold the focus',
    () => dock.x('xdotool', ['getwindowfocus']).trim() === String(Number(targetId)),
  );
  await openLibraryWithKeys();
  await dock.wd.click(
    await element(
      'return [...document.querySelectorAll("nav button")].find((b) => b.textContent.startsWith("Timeline Visual"))',
    ),
  );
  await dock.wd.click(
    await element(
      'return [...document.querySelectorAll("li")].find((li) => li.textContent.includes("Abraços, equipe Norvix")) || null',
    ),
  );
  // A real click: the command hides the window while its click is handled, and WebDriver's own
  // click would then wait for a page that no longer paints.
  const [x, y] = await screenPoint('clipboard-library', await button('Colar no App'));
  dock.x('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);

  await until('the library window hidden', () => !dock.win('clipboard-library').viewable);
  await until(
    'the focus back on the other client',
    () => dock.x('xdotool', ['getwindowfocus']).trim() === String(Number(targetId)),
  );
  await until(
    'the text on the clipboard',
    () => dock.x('xclip', ['-selection', 'clipboard', '-o']) === 'Abraços, equipe Norvix',
  );
  await until('the paste script to end', () => !pasteScriptRunning(dock), 30000);
  assert.equal(dock.x('xdotool', ['getwindowfocus']).trim(), String(Number(targetId)));
  await until('the text in the entry', () => focusedEntryText(dock.env) === 'Abraços, equipe Norvix');
  dock.x('xdotool', ['key', 'Return']);
  assert.equal(await Promise.race([output, sleep(30000)]), 'Abraços, equipe Norvix\n');
});
