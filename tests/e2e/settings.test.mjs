// The settings window on screen: opened from the dock's settings button and by its accelerator,
// placing the real dock window, saving, and a close request that only hides it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { binDir, startDock, stays, stopAll, until, xwininfo } from './support.mjs';

let dock;

before(async () => {
  dock = await startDock();
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

// An element of the current page, found by a script, as a WebDriver reference.
async function element(script, ...args) {
  const found = await until(`element: ${script}`, () => dock.wd.run(script, ...args), 30000);
  return Object.values(found)[0];
}

const buttonNamed = (name) =>
  element(
    `return [...document.querySelectorAll('button')].find((b) =>
       (b.getAttribute('aria-label') || b.textContent.trim()) === arguments[0] && !b.disabled) || null;`,
    name,
  );

// Upper-left corner of a window on the screen.
function place(label) {
  const info = xwininfo(dock.display, dock.win(label).id);
  return [
    Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]),
    Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]),
  ];
}

// Top edge of the work area (the whole screen when no panel reserves space).
function workAreaTop() {
  try {
    const out = dock.x('xprop', ['-root', '_NET_WORKAREA']);
    const m = out.match(/=\s*(-?\d+),\s*(-?\d+)/);
    return m ? Number(m[2]) : 0;
  } catch {
    return 0;
  }
}

const settingsShown = () => dock.win('settings').viewable;

async function hideByCloseRequest() {
  dock.x(path.join(binDir, 'norvix_xprobe'), ['close', dock.win('settings').id]);
  await until('settings hidden', () => !settingsShown());
  await stays(
    'the window kept, the dock on screen and running',
    () => {
      assert.ok(dock.win('settings'), 'the window still exists');
      assert.ok(dock.win('main').viewable, 'the dock stays on screen');
      process.kill(dock.pid, 0);
      return true;
    },
    300,
  );
}

test("the dock's settings button opens the settings window", async () => {
  const { wd, handles } = dock;
  await wd.switchTo(handles.main);
  assert.equal(settingsShown(), false);
  await wd.click(await buttonNamed('Ajustes do Norvix Dock'));
  await until('settings on screen', settingsShown);
  await hideByCloseRequest();
});

test('Ctrl+Alt+S in the dock opens the settings window', async () => {
  const { wd, handles } = dock;
  await wd.switchTo(handles.main);
  dock.x('xdotool', ['windowfocus', '--sync', dock.win('main').id]);
  await until('the dock page has the keyboard', () => wd.run('return document.hasFocus()'));
  dock.x('xdotool', ['key', '--clearmodifiers', 'ctrl+alt+s']);
  await until('settings on screen', settingsShown);
});

test('"Superior" moves the dock to the top of the work area and saves; a close request only hides the window', async () => {
  const { wd, handles, dataDir } = dock;
  if (!settingsShown()) {
    await wd.switchTo(handles.main);
    await dock.invoke('open_settings_window');
    await until('settings on screen', settingsShown);
  }
  await wd.switchTo(handles.settings);
  const [, bottomY] = place('main');
  assert.ok(bottomY > 500, `the dock starts at the bottom (y ${bottomY})`);

  // Enabled once the settings have loaded.
  await wd.click(await buttonNamed('Superior'));
  await until('the dock at the top of the work area', () => place('main')[1] === workAreaTop() + 6);
  const saved = await until('bar_position saved', () => {
    const config = JSON.parse(fs.readFileSync(path.join(dataDir, 'config.json'), 'utf8'));
    return config.bar_position === 'top' && config;
  });
  assert.ok(saved.workspaces.length > 0, 'the workspaces are kept');
  assert.equal(
    await wd.run(
      `return [...document.querySelectorAll('button')].find((b) => b.textContent === 'Superior').getAttribute('aria-pressed')`,
    ),
    'true',
  );

  await hideByCloseRequest();
  // Still placed where the user chose it.
  assert.equal(place('main')[1], workAreaTop() + 6);
});
