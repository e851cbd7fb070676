// A dock window closed by the window manager comes back with a second start of the program and
// from the tray, and the dock window stays on every desktop however often it is hidden and shown
// from the tray; the tray's quit writes the library's last save first and ends the file chooser.
// openbox manages the windows; tint2 hosts the tray icon (the indicator's XEmbed fallback).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  binDir,
  dockPageLoaded,
  ended,
  fakeChooser,
  libraryBeingWritten,
  libraryHolds,
  quickPasteOpen,
  root,
  search,
  startDock,
  startOpenbox,
  track,
  until,
  x,
  xWindows,
} from './support.mjs';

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
  await dockPageLoaded(dock);
});

after(async () => {
  await dock?.stop();
  if (tint2Dir) fs.rmSync(tint2Dir, { recursive: true, force: true });
});

const desktopOf = (id) => dock.x('xprop', ['-id', id, '_NET_WM_DESKTOP']).split('=').pop().trim();
const mainShown = () => dock.win('main')?.viewable === true;
// The dock's menu popup: a window of ours without a role.
const menuOpen = () => xWindows(dock.display).some((w) => w.viewable && w.role === '-' && w.title === 'Norvix Dock');

const TRAY_ITEMS = ['show', 'quick-paste', 'clipboard-library', 'settings', 'quit'];

/** Opens the tray icon's menu with a click and chooses the item `id` ("Exibir / Ocultar Dock" by default). */
async function chooseFromTray(id = 'show') {
  // The indicator's XEmbed icon carries the application's identifier as its class.
  const icon = await until('the tray icon', () => search(dock.display, ['--classname', IDENTIFIER]).split('\n')[0]);
  // A click while the icon is still being embedded is lost: click again after a while.
  await until('the tray menu', async () => {
    dock.x('xdotool', ['mousemove', '--window', icon, '12', '12', 'click', '1']);
    return until('the menu to open', menuOpen, 3000).catch(() => false);
  });
  dock.x('xdotool', ['key', ...Array(TRAY_ITEMS.indexOf(id) + 1).fill('Down'), 'Return']);
  await until('the tray menu closed', () => !menuOpen());
}

/** Closes the dock window as a window manager's close does; answers the window that was closed. */
async function closeMain() {
  const closed = dock.win('main');
  dock.x(path.join(binDir, 'norvix_xprobe'), ['close', closed.id]);
  await until('main gone', () => !dock.win('main'));
  return closed;
}

/**
 * Main back after `closed` went: shown, on every desktop, placed as at start and, unless an
 * overlay opens in it, click-through once the pointer is away from the bar (a tray item chosen
 * leaves the pointer by the tray, which may be where the new bar appears).
 */
async function backAsAtStart(closed, origin, { clickThrough = true } = {}) {
  await until('main back and shown', mainShown, 30000);
  const main = dock.win('main');
  assert.notEqual(main.id, closed.id);
  await until('main on every desktop', () => desktopOf(main.id) === ALL_DESKTOPS);
  await until('main placed as at start', () => dock.origin().join() === origin.join());
  if (!clickThrough) return;
  dock.x('xdotool', ['mousemove', '960', '200']);
  await until('main click-through', () => dock.win('main').inputRects === 0);
}

test('hiding and showing the dock from the tray keeps it on every desktop', async () => {
  await until('main on every desktop', () => desktopOf(dock.win('main').id) === ALL_DESKTOPS);
  for (let round = 0; round < 2; round++) {
    await chooseFromTray();
    await until('main hidden', () => !mainShown());
    await chooseFromTray();
    await until('main shown', mainShown);
    await until('main on every desktop again', () => desktopOf(dock.win('main').id) === ALL_DESKTOPS);
  }
});

test('a dock window closed by the window manager comes back with a second start, as at start', async () => {
  const origin = dock.origin();
  const before = await closeMain();

  const second = spawn(path.join(binDir, 'norvix-dock'), [], { env: dock.env, stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  second.stderr.on('data', (d) => (err += d));
  const code = await new Promise((resolve) => second.on('exit', resolve));
  assert.equal(code, 0);
  assert.equal(err, `O Norvix Dock já está em execução para esta pasta de dados: ${dock.dataDir}\n`);

  await backAsAtStart(before, origin);
});

test('the tray brings back a dock window the window manager closed, as at start', async () => {
  const origin = dock.origin();
  const first = await closeMain();
  await chooseFromTray('show');
  await backAsAtStart(first, origin);
  await chooseFromTray('show');
  await until('main hidden again from the tray', () => !mainShown());
  await chooseFromTray('show');
  await until('main shown again from the tray', mainShown);

  const closed = await closeMain();
  await chooseFromTray('quick-paste');
  // Quick paste takes the whole window: no click-through while it is open.
  await backAsAtStart(closed, origin, { clickThrough: false });
  // The new window's page, with quick paste open in it.
  dock.handles.main = await until('the new dock page', () => dock.wd.handleFor('main').catch(() => false));
  await until('quick paste in the new dock window', () => quickPasteOpen(dock));
});

test('quitting from the tray writes the library save asked while the file chooser is open', async (t) => {
  const chooser = fakeChooser(dock.tmp);
  t.after(chooser.close);
  await dock.wd.run(`window.__NORVIX_IPC__.invoke('select_file', {});`);
  await until('the file chooser', chooser.isOpen);
  await dock.wd.run(
    `window.__NORVIX_IPC__.invoke('save_clipboard_library', { data: { clips: [
       { id: 'antes-de-sair', content: 'x'.repeat(32 << 20), clip_type: 'text', pinned: false, timestamp: '3' },
     ], collections: [] } });`,
  );
  const holdsNew = () => libraryHolds(dock, 'antes-de-sair');
  await until('the save under way', () => libraryBeingWritten(dock) || holdsNew());
  await chooseFromTray('quit');
  await until('the dock to end', () => ended(dock.pid), 20000);
  assert.ok(holdsNew(), 'the file holds the library saved before quitting');
  // Nobody would hear the chooser's answer: it went with the dock.
  await until('the chooser ended', () => ended(chooser.pid()));
});
