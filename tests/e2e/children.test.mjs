// The dock's child processes on the real executable: started with the plain PATH of a login, it
// still reaches our platform programs, and while a child runs (an open file chooser) the dock
// keeps serving its own clipboard.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  clipboardText,
  copyInPage,
  firstWindow,
  pasteScriptRunning,
  startDock,
  stopAll,
  track,
  until,
} from './support.mjs';

// What autostart, a launcher or a terminal without our scripts hands the program.
const PLAIN_PATH = '/usr/local/bin:/usr/bin:/bin';
const CHOOSER_TITLE = 'Selecione um Aplicativo:';

let dock;

before(async () => {
  dock = await startDock({ env: { PATH: PLAIN_PATH } });
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

test('started with a plain PATH, paste, launch and the window list reach our programs', async () => {
  const text = 'colado com o PATH do login';
  assert.deepEqual(await dock.invoke('paste_into_active_app', { text }), { ok: null });
  await until('the pasted text on the clipboard', () => clipboardText(dock.env) === text);
  await until('the paste script to end', () => !pasteScriptRunning(dock));

  // Our `open` runs a program given by its path; the system's one would hand it to xdg-open.
  const launched = path.join(dock.tmp, 'launched');
  const program = path.join(dock.tmp, 'programa');
  fs.writeFileSync(program, `#!/bin/sh\ntouch '${launched}'\n`, { mode: 0o755 });
  assert.deepEqual(await dock.invoke('launch_app', { path: program }), { ok: `Aplicativo iniciado: ${program}` });
  await until('the program started by our open', () => fs.existsSync(launched));

  const other = track(spawn('zenity', ['--info', '--text', 'e2e'], { env: dock.env, stdio: 'ignore' }));
  await until('the other window in the list, not the samples', async () => {
    const { ok } = await dock.invoke('list_open_windows');
    return ok?.some((w) => w.id === other.pid && w.title === 'Zenity');
  });
  other.kill('SIGTERM');
});

test('while the file chooser is open, the dock still answers for its own clipboard', async () => {
  const own = 'texto copiado no dock';
  // The page's own copy: the dock's process now owns the X clipboard.
  assert.equal(await copyInPage(dock, own), 'ok');

  await dock.wd.run(`
    window.__chosen = undefined;
    window.__NORVIX_IPC__.invoke('select_file', {}).then((v) => (window.__chosen = { ok: v }), (e) => (window.__chosen = { err: e }));`);
  const chooser = await until('the file chooser', () => firstWindow(dock.display, CHOOSER_TITLE));
  // Asked once, with the chooser still open: a dock that waits for its child cannot answer.
  assert.equal(clipboardText(dock.env), own);
  assert.equal(await dock.wd.run('return window.__chosen === undefined'), true, 'the chooser is still open');

  // The chooser's own program ended, as a cancel does.
  process.kill(Number(dock.x('xdotool', ['getwindowpid', chooser]).trim()), 'SIGTERM');
  assert.deepEqual(await until('the chooser to be cancelled', () => dock.wd.run('return window.__chosen')), {
    ok: null,
  });
});
