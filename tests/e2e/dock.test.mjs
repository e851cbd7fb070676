// The dock bar on screen: the real executable under Xvfb with the sample workspaces, driven with
// real keys and pointer moves (xdotool) and checked through its page and the window's input shape.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { execFileSync, spawn } from 'node:child_process';

import { platformPath, root, startDock, stays, stopAll, track, until } from './support.mjs';

let dock;

before(async () => {
  // platform/bin on PATH: the bar's window list comes from our osascript, as in a real start.
  dock = await startDock({ platform: true });
  await dock.wd.switchTo(dock.handles.main);
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

const savedWorkspaces = () => JSON.parse(fs.readFileSync(path.join(dock.dataDir, 'config.json'), 'utf8')).workspaces;

// Accessible names of the bar's application buttons, in order.
const barApps = () =>
  dock.wd.run(`
    const bar = document.querySelector('[data-testid="dock-bar"]');
    if (!bar) return null;
    return [...bar.querySelectorAll('button[draggable="true"]')].map((b) => b.getAttribute('aria-label'));`);

const pressedDot = () =>
  dock.wd.run(`
    const dot = document.querySelector('[role="group"][aria-label="Alternar Ambientes (Workspaces)"] button[aria-pressed="true"]');
    return dot && dot.getAttribute('aria-label');`);

// An element's box in page pixels (the page is not scaled under Xvfb, so these are screen pixels
// relative to main's content area).
const box = (css) =>
  dock.wd.run(
    `const el = document.querySelector(arguments[0]);
     if (!el) return null;
     const r = el.getBoundingClientRect();
     return { left: r.left, top: r.top, width: r.width, height: r.height };`,
    css,
  );

const movePointer = (x, y) => {
  const [left, top] = dock.origin();
  dock.x('xdotool', ['mousemove', String(Math.round(left + x)), String(Math.round(top + y))]);
};

test("the bar shows the sample workspaces: the first one's applications and a dot for each", async () => {
  const workspaces = savedWorkspaces();
  assert.deepEqual(
    workspaces.map((w) => w.name),
    ['Trabalho', 'Pessoal'],
  );
  const first = workspaces[0].pinned_apps.map((a) => a.name);
  assert.deepEqual(
    await until('the bar with its applications', async () => {
      const apps = await barApps();
      return apps && apps.length === first.length && apps;
    }),
    first,
  );
  const dots = await dock.wd.run(`
    return [...document.querySelectorAll('[role="group"][aria-label="Alternar Ambientes (Workspaces)"] button')]
      .map((b) => b.getAttribute('aria-label'));`);
  assert.deepEqual(dots, ['Trabalho (Ctrl+Alt+1)', 'Pessoal (Ctrl+Alt+2)']);
  assert.equal(await pressedDot(), 'Trabalho (Ctrl+Alt+1)');
  // The bar sits at the bottom of the window, inside it.
  const bar = await box('[data-testid="dock-bar"]');
  assert.ok(bar.top > 240 && bar.top + bar.height <= 480, JSON.stringify(bar));
});

test('Ctrl+Alt+2 in the dock window shows the second workspace', async () => {
  await until('the bar', barApps);
  dock.x('xdotool', ['windowfocus', '--sync', dock.win('main').id]);
  dock.x('xdotool', ['key', '--clearmodifiers', 'ctrl+alt+2']);
  const second = savedWorkspaces()[1].pinned_apps.map((a) => a.name);
  assert.deepEqual(
    await until('the second workspace', async () => {
      const apps = await barApps();
      return JSON.stringify(apps) === JSON.stringify(second) && apps;
    }),
    second,
  );
  assert.equal(await pressedDot(), 'Pessoal (Ctrl+Alt+2)');
  dock.x('xdotool', ['key', '--clearmodifiers', 'ctrl+alt+1']);
  await until('the first workspace again', async () => (await pressedDot()) === 'Trabalho (Ctrl+Alt+1)');
});

test('the window takes the pointer over the bar and lets it through over empty space', async () => {
  const bar = await until('the bar', () => box('[data-testid="dock-bar"]'));
  movePointer(bar.left + bar.width / 2, 60);
  await until('click-through over empty space', () => dock.win('main').inputRects === 0);
  movePointer(bar.left + 10, bar.top + bar.height / 2);
  await until('input over the bar', () => dock.win('main').inputRects > 0);
  movePointer(bar.left + bar.width / 2, 60);
  await until('click-through again', () => dock.win('main').inputRects === 0);
});

test('a right-click on the bar opens the dock menu', async () => {
  const bar = await until('the bar', () => box('[data-testid="dock-bar"]'));
  // Not where the last test left the bar: between two readings the shell cannot tell a pointer
  // that went away and came back to the same pixel from one that stayed.
  movePointer(bar.left + 14, bar.top + bar.height / 2 + 2);
  await until('input over the bar', () => dock.win('main').inputRects > 0);
  dock.x('xdotool', ['click', '3']);
  const items = await until('the dock menu', () =>
    dock.wd.run(`
      const menu = document.querySelector('[role="menu"][aria-label="Norvix Dock"]');
      return menu && [...menu.querySelectorAll('[role="menuitem"]')].map((i) => i.textContent.trim());`),
  );
  assert.deepEqual(items, ['Adicionar Aplicativo (.exe)...', 'Ajustes do Dock...', 'Gerenciar Ambientes...']);
  // An open menu takes all input, also over empty space.
  movePointer(bar.left + bar.width / 2 + 20, 80);
  await stays('the window keeping the pointer while the menu is open', () => dock.win('main').inputRects > 0, 1500);
  dock.x('xdotool', ['key', 'Escape']);
  await until('the menu closed', async () => !(await dock.wd.run(`return !!document.querySelector('[role="menu"]')`)));
  await until('click-through after the menu', () => dock.win('main').inputRects === 0);
});

test("the shell tells the dock's page where the pointer is: moves inside, one null on leaving", async () => {
  await dock.wd.runAsync(`
    const done = arguments[arguments.length - 1];
    window.__e2eCursor = [];
    window.__NORVIX_IPC__.listen('cursor-moved', (e) => window.__e2eCursor.push(e.payload)).then(() => done(true));`);
  const seen = () => dock.wd.run('return window.__e2eCursor');
  movePointer(100, 50);
  await until('the position inside', async () => JSON.stringify((await seen()).at(-1)) === '[100,50]');
  movePointer(130, 70);
  await until('the next position', async () => JSON.stringify((await seen()).at(-1)) === '[130,70]');
  dock.x('xdotool', ['mousemove', '3', '3']);
  await until('the pointer left', async () => (await seen()).at(-1) === null);
  dock.x('xdotool', ['mousemove', '5', '8']);
  await stays('one null', async () => (await seen()).filter((p) => p === null).length === 1, 1500);
  const all = await seen();
  assert.equal(all.filter((p) => p === null).length, 1, `one null: ${JSON.stringify(all)}`);
  assert.equal(all.at(-1), null);
  // The same reading the command answers.
  movePointer(130, 70);
  await until('back inside', async () => JSON.stringify((await seen()).at(-1)) === '[130,70]');
  assert.deepEqual(await dock.invoke('get_cursor_in_window'), { ok: [130, 70] });
});

test('the compiled osascript front lists the same applications as platform/bin/osascript, and hands on other scripts', async () => {
  const source = fs.readFileSync(path.join(root, 'src/os/windows/windows_os_manager.cpp'), 'utf8');
  const list = source.match(/kListScript = R"\(([\s\S]*?)\)";/)[1];
  const env = { ...dock.env };
  // Another application's window on the dock's display.
  const other = track(spawn('zenity', ['--info', '--text', 'e2e'], { env, stdio: 'ignore' }));
  const [front, python] = platformPath.map((dir) => path.join(dir, 'osascript'));
  const run = (program, script) => execFileSync(program, ['-e', script], { env }).toString();
  const listed = await until('the other window in the list', () => {
    const out = run(front, list);
    return out.includes(`${other.pid}|Zenity\n`) && out;
  });
  assert.equal(listed, run(python, list));
  for (const program of [front, python]) {
    assert.throws(
      () => execFileSync(program, ['-e', 'display dialog "x"'], { env, stdio: 'pipe' }),
      /script not recognised/,
    );
  }
  other.kill('SIGTERM');
});
