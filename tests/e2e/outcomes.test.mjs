// What the real dock reports, with our platform programs: a paste that typed nothing and a launch
// that started nothing are failures with the program's message, and an empty desktop lists no
// window.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  dockPageLoaded,
  pasteScriptRunning,
  quickPasteOpen,
  searchFieldFocused,
  stays,
  startDock,
  until,
} from './support.mjs';

let dock;

before(async () => {
  dock = await startDock({ platform: true, fakes: [] });
  await dockPageLoaded(dock);
});

after(async () => {
  await dock?.stop();
});

// A program put first on the dock's PATH in place of the desktop's own; answers its removal.
function shadow(name, body) {
  const file = path.join(dock.tmp, 'bin', name);
  fs.writeFileSync(file, `#!/bin/sh\n${body}\n`, { mode: 0o755 });
  return () => fs.rmSync(file);
}

const alertText = () => dock.wd.run('return document.querySelector("[role=alert]")?.textContent ?? null');
const successShown = () => dock.wd.run('return document.body.textContent.includes("Colado com Sucesso!")');

test('an empty desktop lists no window, not the samples', async () => {
  assert.deepEqual(await dock.invoke('list_open_windows'), { ok: [] });
});

test('a launch that starts nothing replies the failure with what open said', async () => {
  const name = 'Aplicativo Que Não Existe';
  assert.deepEqual(await dock.invoke('launch_app', { path: name }), {
    err: `Falha ao iniciar aplicativo no macOS: open: Unable to find application named '${name}'`,
  });
});

test('a paste whose keystroke is not typed fails, and quick paste says so and stays open', async () => {
  const restore = shadow('xdotool', 'echo "xdotool: no keyboard" >&2\nexit 1');
  const failed = 'Falha ao colar no aplicativo ativo no macOS: osascript: xdotool could not send the paste keystroke';
  try {
    assert.deepEqual(await dock.invoke('paste_into_active_app', { text: 'nada colado' }), { err: failed });
    assert.equal(pasteScriptRunning(dock), false, 'the reply came once the script had ended');

    // As the user meets it: quick paste, Enter on the first clip.
    dock.focus();
    dock.key('ctrl+alt+v');
    await until('quick paste', () => quickPasteOpen(dock));
    await searchFieldFocused(dock);
    dock.key('Return');
    await until('the failure shown', async () => (await alertText()) === failed);
    await stays(
      'quick paste open, without a success mark',
      async () => (await quickPasteOpen(dock)) && !(await successShown()),
      1000,
    );
  } finally {
    restore();
  }
  dock.key('Escape');
});
