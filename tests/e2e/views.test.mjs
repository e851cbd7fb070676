// The views as a user meets them on the real dock: a library whose file names a remote picture
// loads nothing from anywhere, a screenshot reaches the pages as the shell's address and is saved
// whole, every control of a full clipboard list takes its click, and text that an X client offers
// without a MIME type enters the history.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { clickAt, elementCentre, putOnClipboard, seedClipboardDock, startDock, stopAll, until } from './support.mjs';

const TOOLTIP = 'Clipboard Inteligente, OCR & Inline Shortcuts (Ctrl+Alt+V p/ Quick Paste)';
const ROWS = '[aria-label="Itens do clipboard"] > li';

let dock;
// A screenshot of 640 × 360 noise: hundreds of kilobytes that do not compress.
const SHOT_PNG = execFileSync('convert', ['-size', '640x360', 'xc:', '+noise', 'Random', '-depth', '8', 'png:-'], {
  maxBuffer: 16 << 20,
});
const SHOT = `data:image/png;base64,${SHOT_PNG.toString('base64')}`;
// Every connection to the loopback listener that the remote picture names.
const connections = [];
let listener;
let remote;

function seed(home) {
  // More clips than the popover's list shows at once, one of them naming a remote picture.
  const clips = Array.from({ length: 14 }, (_, i) => ({
    id: `clip-${i}`,
    content: `texto número ${i}`,
    clip_type: 'text',
    pinned: false,
    timestamp: '09:00',
  }));
  clips.unshift({
    id: 'clip-shot',
    content: '/tmp/tela.png',
    clip_type: 'image',
    pinned: false,
    timestamp: '09:02',
    image_preview: SHOT,
    dimensions: '640x360',
  });
  clips.splice(2, 0, {
    id: 'clip-remote',
    content: '/tmp/remota.png',
    clip_type: 'image',
    pinned: false,
    timestamp: '09:01',
    image_preview: remote,
    dimensions: '1x1',
  });
  seedClipboardDock(home, clips);
}

before(async () => {
  listener = net.createServer((socket) => {
    connections.push(Date.now());
    socket.destroy();
  });
  await new Promise((resolve) => listener.listen(0, '127.0.0.1', resolve));
  remote = `https://127.0.0.1:${listener.address().port}/pixel.png`;
  dock = await startDock({ platform: true, seed });
  await until('the clipboard button', () => dock.wd.find(`button[aria-label="${TOOLTIP}"]`), 20000);
});

after(async () => {
  listener?.close();
  if (dock) await dock.stop();
  else await stopAll();
});

const centre = (css) => elementCentre(dock, css);

async function openPopover() {
  const open = () =>
    dock.wd.run('return !!document.querySelector(\'[role="dialog"][aria-label="Clipboard Inteligente"]\')');
  if (await open()) return;
  const css = `button[aria-label="${TOOLTIP}"]`;
  await clickAt(dock, await until('the clipboard button', () => centre(css)), css);
  await until('the popover', open);
}

const libraryFile = () => JSON.parse(fs.readFileSync(path.join(dock.dataDir, 'clipboard_library.json'), 'utf8'));

test('a library file naming an https picture makes no request, and no view draws it', async () => {
  await dock.wd.switchTo(dock.handles['clipboard-library']);
  await until('the library timeline with the clip', () =>
    dock.wd.run('return document.body.innerText.includes("/tmp/remota.png")'),
  );
  // Every picture the page holds has finished loading or failing.
  await until('the pictures settled', () => dock.wd.run('return [...document.images].every((img) => img.complete)'));
  assert.deepEqual(
    await dock.wd.run('return [...document.images].map((img) => img.src).filter((src) => !src.startsWith("data:"))'),
    [],
  );
  await dock.wd.switchTo(dock.handles.main);
  await openPopover();
  // The list renders only the rows in view.
  await until(
    'the popover lists the clips',
    async () => (await dock.wd.run(`return document.querySelectorAll('${ROWS}').length`)) > 0,
  );
  assert.deepEqual(
    await dock.wd.run('return [...document.images].map((img) => img.src).filter((src) => !src.startsWith("data:"))'),
    [],
  );
  assert.deepEqual(connections, [], 'no connection to the remote address');
});

test("a screenshot reaches the page as an address on the shell's origin, is drawn from it, and a change keeps its data", async () => {
  // Shown, as the user sees it: a hidden page draws no picture.
  assert.deepEqual(await dock.invoke('open_clipboard_library_window'), { ok: null });
  await dock.wd.switchTo(dock.handles['clipboard-library']);
  await until('the library window shown', () => dock.wd.run('return document.visibilityState === "visible"'));
  const held = await dock.wd.runAsync(`const done = arguments[arguments.length - 1];
    window.__NORVIX_IPC__.invoke('load_clipboard_library').then(async (data) => {
      const preview = data.clips.find((c) => c.id === 'clip-shot').image_preview;
      const response = await fetch(preview);
      done({ preview, type: response.headers.get('content-type'), bytes: (await response.arrayBuffer()).byteLength });
    }, (e) => done({ error: String(e) }));`);
  assert.ok(held.preview?.startsWith('norvix://localhost/.preview/'), JSON.stringify(held).slice(0, 200));
  assert.deepEqual([held.type, held.bytes], ['image/png', SHOT_PNG.length]);

  // The card draws it at its own size, read from that address.
  const card = `[...document.querySelectorAll('li')].find((li) => li.textContent.includes('640x360'))`;
  await until('the screenshot drawn on its card', () =>
    dock.wd.run(`const img = ${card}?.querySelector('img[alt="Screenshot"]');
      return !!img && img.complete && img.naturalWidth > 0 && img.naturalWidth < 640;`),
  );
  // A change saves the library the page holds: the file keeps the picture's data, not its address.
  await dock.wd.run(`${card}.querySelector('button[title="Fixar / Desafixar"]').click()`);
  await until('the screenshot pinned in the file', () => libraryFile().clips.find((c) => c.id === 'clip-shot')?.pinned);
  assert.equal(libraryFile().clips.find((c) => c.id === 'clip-shot').image_preview, SHOT);
  // Unpinned again, so the newest clip leads the lists of the tests that follow.
  await dock.wd.run(`${card}.querySelector('button[title="Fixar / Desafixar"]').click()`);
  await until(
    'the screenshot unpinned in the file',
    () => !libraryFile().clips.find((c) => c.id === 'clip-shot').pinned,
  );
  assert.equal(libraryFile().clips.find((c) => c.id === 'clip-shot').image_preview, SHOT);
  await dock.invoke('close_clipboard_library_window');
});

test('with a full list every control of every row takes a click at its centre', async () => {
  await dock.wd.switchTo(dock.handles.main);
  await openPopover();
  const covered = await dock.wd.run(`
    const covered = [];
    for (const row of document.querySelectorAll('${ROWS}')) {
      row.scrollIntoView({ block: 'nearest' });
      for (const control of row.querySelectorAll('button')) {
        const r = control.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        if (!hit || !control.contains(hit)) covered.push((control.title || control.textContent) + ' @ ' + row.textContent);
      }
    }
    return covered;`);
  assert.deepEqual(covered, []);
  // The list's scrollbar stands beside the rows: WebKitGTK's overlay scrollbar, which takes no
  // room, lies over the rows' right edge and takes the clicks meant for their buttons there.
  const scrollbar = await dock.wd.run(`
    const list = document.querySelector('${ROWS}').closest('ul').parentElement;
    return list.offsetWidth - list.clientLeft * 2 - list.clientWidth;`);
  assert.ok(scrollbar >= 4, `scrollbar room ${scrollbar} px`);

  // A real click on a cross deletes its clip.
  const before = libraryFile().clips.length;
  const cross = `${ROWS}:nth-child(3) button[title="Excluir este item"]`;
  await dock.wd.run('document.querySelector(arguments[0]).scrollIntoView({ block: "nearest" })', cross);
  const removed = await dock.wd.run('return document.querySelector(arguments[0]).closest("li").textContent', cross);
  await clickAt(dock, await centre(cross), `${ROWS}:nth-child(3)`, cross);
  await until('the clip removed from the file', () => libraryFile().clips.length === before - 1);
  assert.ok(!libraryFile().clips.some((c) => removed.includes(c.content)));
});

test('text that xclip offers without a type (UTF8_STRING, STRING) enters the history', async () => {
  await dock.wd.switchTo(dock.handles.main);
  // xclip without -t offers UTF8_STRING, STRING and TEXT, never text/plain.
  await putOnClipboard(dock, 'copiado de um terminal ção');
  const targets = dock.x('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o']).split('\n');
  assert.ok(!targets.includes('text/plain'), targets.join(' '));
  await openPopover();
  // Opening syncs; so does the window taking the focus.
  await dock.wd.run('window.dispatchEvent(new Event("focus"))');
  const saved = await until('the text in the library file', () =>
    libraryFile().clips.find((c) => c.content === 'copiado de um terminal ção'),
  );
  assert.equal(saved.clip_type, 'text');
  await until('the text first in the list', () =>
    dock.wd.run(`return document.querySelector('${ROWS}').textContent.includes('copiado de um terminal ção')`),
  );
});
