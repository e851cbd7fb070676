// A dock window closed by the window manager comes back with a second start of the program, and
// the dock window stays on every desktop however often it is hidden and shown from the tray.
// openbox manages the windows; tint2 hosts the tray icon (the indicator's XEmbed fallback).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { binDir, root, search, startDock, startOpenbox, track, until, x, xWindows } from './support.mjs';

const ALL_DESKTOPS = '4294967295';
const IDENTIFIER = JSON.parse(fs.readFileSync(path.join(root, 'src/norvix-dock.conf.json'), 'utf8')).identifier;
const TINT2RC = `panel_items = S
panel_position = top right horizontal
panel_size = 200 32
systray_padding = 2 2 2
systray_icon_size = 24
`;

let dock;
let tint2Dir;

before(async () => {
  dock = await startDock({
    platform: true,
    async beforeStart(display) {
      const env = { ...process.env, DISPLAY: display };
      await startOpenbox(display);
      tint2Dir = fs.mkdtempSync(path.join(os.tmpdir(), 'norvix-tint2-'));
      const rc = path.join(tint2Dir, 'tint2rc');
      fs.writeFileSync(rc, TINT2RC);
      track(spawn('tint2', ['-c', rc], { env, stdio: 'ignore' }));
      await until('the tray host', () => search(display, ['--classname', 'tint2']) !== '');
    },
  });
  await until('the dock page to finish loading', () =>
    dock.wd.run('return document.querySelector("[data-view=main]") !== null'),
  );
});

after(async () => {
  await dock?.stop();
  if (tint2Dir) fs.rmSync(tint2Dir, { recursive: true, force: true });
});

const desktopOf = (id) => dock.x('xprop', ['-id', id, '_NET_WM_DESKTOP']).split('=').pop().trim();
const mainShown = () => dock.win('main')?.viewable === true;
// The dock's menu popup: a window of ours without a role.
const menuOpen = () => xWindows(dock.display).some((w) => w.viewable && w.role === '-' && w.title === 'Norvix Dock');

/** Opens the tray icon's menu with a click and chooses "Exibir / Ocultar Dock", its first item. */
async function chooseShowFromTray() {
  // The indicator's XEmbed icon carries the application's identifier as its class.
  const icon = await until('the tray icon', () => search(dock.display, ['--classname', IDENTIFIER]).split('\n')[0]);
  // A click while the icon is still being embedded is lost: click again after a while.
  await until('the tray menu', async () => {
    dock.x('xdotool', ['mousemove', '--window', icon, '12', '12', 'click', '1']);
    return until('the menu to open', menuOpen, 3000).catch(() => false);
  });
  dock.x('xdotool', ['key', 'Down', 'Return']);
  await until('the tray menu closed', () => !menuOpen());
}

test('hiding and showing the dock from the tray keeps it on every desktop', async () => {
  await until('main on every desktop', () => desktopOf(dock.win('main').id) === ALL_DESKTOPS);
  for (let round = 0; round < 2; round++) {
    await chooseShowFromTray();
    await until('main hidden', () => !mainShown());
    await chooseShowFromTray();
    await until('main shown', mainShown);
    await until('main on every desktop again', () => desktopOf(dock.win('main').id) === ALL_DESKTOPS);
  }
});

test('a dock window closed by the window manager comes back with a second start, as at start', async () => {
  const before = dock.win('main');
  const origin = dock.origin();
  dock.x(path.join(binDir, 'norvix_xprobe'), ['close', before.id]);
  await until('main gone', () => !dock.win('main'));

  const second = spawn(path.join(binDir, 'norvix-dock'), [], { env: dock.env, stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  second.stderr.on('data', (d) => (err += d));
  const code = await new Promise((resolve) => second.on('exit', resolve));
  assert.equal(code, 0);
  assert.equal(err, `O Norvix Dock já está em execução para esta pasta de dados: ${dock.dataDir}\n`);

  await until('main back and shown', mainShown, 30000);
  const main = dock.win('main');
  assert.notEqual(main.id, before.id);
  await until('main on every desktop', () => desktopOf(main.id) === ALL_DESKTOPS);
  assert.equal(main.inputRects, 0, 'click-through');
  await until('main placed as at start', () => dock.origin().join() === origin.join());
});
