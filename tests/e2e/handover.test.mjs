// What the dock starts and what it leaves behind, on a desktop without a desktop environment
// (openbox, XDG_CURRENT_DESKTOP unset): a document opened from the dock is handed to its viewer,
// which lives on on its own; a logout's SIGTERM ends the file chooser and the text recognition
// still running.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  dockPageLoaded,
  ended,
  firstWindow,
  startDock,
  startOpenbox,
  startZenity,
  stays,
  stopAll,
  until,
} from './support.mjs';

const CHOOSER_TITLE = 'Selecione um Aplicativo:';

let dock;
let viewer;
let tesseract;

// The user's viewer for text files, the default application of text/plain: it stays open.
function seed(home) {
  viewer = path.join(home, 'visor');
  fs.writeFileSync(viewer, `#!/bin/sh\necho $$ >> '${viewer}.pids'\nexec sleep 600\n`, { mode: 0o755 });
  const apps = path.join(home, '.local', 'share', 'applications');
  fs.mkdirSync(apps, { recursive: true });
  fs.writeFileSync(
    path.join(apps, 'norvix-visor.desktop'),
    `[Desktop Entry]\nType=Application\nName=Visor\nExec=${viewer} %f\nMimeType=text/plain;\n`,
  );
  fs.mkdirSync(path.join(home, '.config'), { recursive: true });
  fs.writeFileSync(
    path.join(home, '.config', 'mimeapps.list'),
    '[Default Applications]\ntext/plain=norvix-visor.desktop\n',
  );
  // A text recognition that takes its time, with a helper of its own.
  tesseract = path.join(home, '..', 'bin', 'tesseract');
  fs.mkdirSync(path.dirname(tesseract), { recursive: true });
  fs.writeFileSync(
    tesseract,
    `#!/bin/sh\ncase "$1" in --list-langs) exit 0;; esac\nsleep 600 &\necho $! $$ >> '${tesseract}.pids'\nwait\n`,
    { mode: 0o755 },
  );
}

const pidsIn = (file) => {
  try {
    return fs.readFileSync(file, 'utf8').split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return [];
  }
};
const viewerPids = () => pidsIn(`${viewer}.pids`);
const sessionOf = (pid) => Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[3]);

before(async () => {
  dock = await startDock({ platform: true, fakes: [], seed, beforeStart: startOpenbox });
  await dockPageLoaded(dock);
});

after(async () => {
  for (const pid of viewer ? viewerPids() : []) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
  }
  if (dock) await dock.stop();
  else await stopAll();
});

test('a document opened from the dock replies once it is handed over, and its viewer lives on', async (t) => {
  const document = path.join(dock.home, 'notas.txt');
  fs.writeFileSync(document, 'notas\n');
  const other = await startZenity(dock, 'Outra aplicação', ['--info', '--text', 'e2e']);
  // The launch, and a focus asked right after it, each noting when it replied.
  await dock.wd.run(
    `window.__replies = {};
     const start = performance.now();
     for (const [name, args] of arguments[0]) {
       window.__NORVIX_IPC__.invoke(name, args).then(
         (v) => (window.__replies[name] = { ms: Math.round(performance.now() - start), ok: v }),
         (e) => (window.__replies[name] = { ms: Math.round(performance.now() - start), err: String(e) }),
       );
     }`,
    [
      ['launch_app', { path: document }],
      ['focus_window', { hwnd: other.child.pid }],
    ],
  );
  const replies = await until('both replies', async () => {
    const r = await dock.wd.run('return window.__replies');
    return r.launch_app && r.focus_window && r;
  });
  t.diagnostic(`launch_app replied in ${replies.launch_app.ms} ms, focus_window in ${replies.focus_window.ms} ms`);
  assert.deepEqual(replies.launch_app, { ms: replies.launch_app.ms, ok: `Aplicativo iniciado: ${document}` });
  assert.equal(replies.focus_window.err, undefined, replies.focus_window.err);

  const opened = await until('the viewer', () => viewerPids()[0]);
  // On its own: in no session of the dock's, so nothing the dock ends takes it along.
  assert.notEqual(sessionOf(opened), sessionOf(dock.pid));
  // Past the time the dock gives `open` (10 s), the viewer is still there.
  await stays('the viewer open', () => !ended(opened), 12000, 500);
  other.child.kill('SIGTERM');
});

test("a logout's SIGTERM ends the file chooser and the text recognition still running", async () => {
  await dock.wd.run(`window.__NORVIX_IPC__.invoke('select_file', {});`);
  const chooser = await until('the file chooser', () => firstWindow(dock.display, CHOOSER_TITLE));
  const chooserPid = Number(dock.x('xdotool', ['getwindowpid', chooser]).trim());
  const image = path.join(dock.tmp, 'print.png');
  fs.writeFileSync(image, 'png');
  await dock.wd.run(`window.__NORVIX_IPC__.invoke('extract_image_ocr', { windowsPath: arguments[0] });`, image);
  const recognition = await until('the text recognition and its helper', () => {
    const pids = pidsIn(`${tesseract}.pids`);
    return pids.length === 2 && pids;
  });

  process.kill(dock.pid, 'SIGTERM');
  await until('the dock to end', () => ended(dock.pid), 20000);
  await until('the chooser gone', () => ended(chooserPid) && firstWindow(dock.display, CHOOSER_TITLE) === '');
  await until('the recognition gone', () => recognition.every((pid) => ended(pid)));
});
