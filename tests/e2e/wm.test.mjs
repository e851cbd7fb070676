// The dock in a session with a window manager (openbox): the bar's window list comes from the
// manager's client list, and a paste gives the focus back through the manager's active window.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  clipboardText,
  dockPageLoaded,
  focusedEntryText,
  pasteScriptRunning,
  platformPath,
  root,
  sleep,
  stays,
  startDock,
  startOpenbox,
  startZenity,
  until,
  x,
} from './support.mjs';

const settings = JSON.parse(fs.readFileSync(path.join(root, 'cmake/implementation-settings.json'), 'utf8'));
const FIRST_SAMPLE_CLIP = `Olá! Seja muito bem-vindo ao Norvix Dock. Acesse: ${settings.REPOSITORY_PAGE_URL}`;

let dock;

before(async () => {
  dock = await startDock({
    platform: true,
    beforeStart: startOpenbox,
  });
  await dockPageLoaded(dock);
});

after(async () => {
  await dock?.stop();
});

const xdotool = (...args) => dock.x('xdotool', args).trim();
const activeWindow = () => {
  try {
    return xdotool('getactivewindow');
  } catch {
    return '';
  }
};
const clientList = () => dock.x('xprop', ['-root', '_NET_CLIENT_LIST']);

// Another application's window, once the manager lists it; `args` go to zenity.
async function startManaged(title, args) {
  const started = await startZenity(dock, title, args);
  await until('the manager to list it', () => clientList().includes(`0x${Number(started.id).toString(16)}`));
  return started;
}

test("the window list comes from the manager's client list, without the dock itself", async () => {
  const source = fs.readFileSync(path.join(root, 'src/os/windows/windows_os_manager.cpp'), 'utf8');
  const list = source.match(/kListScript = R"\(([\s\S]*?)\)";/)[1];
  const { child } = await startManaged('Outra aplicação', ['--info', '--text', 'e2e']);
  const [front, python] = platformPath.map((dir) => path.join(dir, 'osascript'));
  const run = (program) => execFileSync(program, ['-e', list], { env: dock.env }).toString();
  const listed = run(front);
  assert.ok(listed.includes(`${child.pid}|Zenity\n`), listed);
  assert.ok(!listed.split('\n').some((line) => line.startsWith(`${dock.pid}|`)), listed);
  assert.equal(listed, run(python));
  child.kill('SIGTERM');
});

test('quick paste gives the focus back through the manager and pastes into the application used before', async () => {
  const entry = await startManaged('Alvo da colagem', ['--entry', '--text', 'Cole aqui']);
  xdotool('windowactivate', '--sync', entry.id);
  await until('the entry active', () => activeWindow() === entry.id);
  // The user turns to the dock.
  const main = String(Number(dock.win('main').id));
  xdotool('windowactivate', '--sync', main);
  assert.equal(activeWindow(), main);

  xdotool('key', '--clearmodifiers', 'ctrl+alt+v');
  await until('quick paste to take the keys', () =>
    dock.wd.run('return document.activeElement && document.activeElement.getAttribute("role") === "combobox"'),
  );
  await until('the first clip first', () =>
    dock.wd.run(
      'const o = document.querySelector("[role=option]"); return o !== null && o.textContent.includes(arguments[0])',
      FIRST_SAMPLE_CLIP,
    ),
  );
  xdotool('key', '--clearmodifiers', 'Return');

  await until('the entry active again', () => activeWindow() === entry.id);
  await until('the text on the clipboard', () => clipboardText(dock.env) === FIRST_SAMPLE_CLIP);
  await until('the paste script to end', () => !pasteScriptRunning(dock));
  await until('the text in the entry', () => focusedEntryText(dock.env) === FIRST_SAMPLE_CLIP);
  xdotool('key', '--clearmodifiers', 'Return');
  assert.equal(await Promise.race([entry.output, sleep(10000)]), `${FIRST_SAMPLE_CLIP}\n`);
});

test("a quick click on the bar's empty part leaves the window where it is", async () => {
  const barNow = () =>
    dock.wd.run(`
      const r = document.querySelector('[data-testid="dock-bar"]').getBoundingClientRect();
      return { left: r.left, top: r.top, bottom: r.bottom };`);
  const at = dock.origin();
  // What the click-through loop does once the pointer is over the bar: a busy page's loop, acting
  // on an older reading of the pointer, may otherwise let the window ignore it as it arrives.
  assert.deepEqual(await dock.invoke('set_ignore_cursor_events', { ignore: false }), { ok: null });
  // The window takes the press only once the page has seen the pointer over the bar; the page
  // hears of the pointer from motion, so it is nudged while it waits. Each nudge aims at the bar's
  // edge where it is now (the centred bar moves as its widgets' figures change width) and a pixel
  // from where the last one did: a move and its undo between two readings of a busy shell or page
  // show no move at all.
  let step = 1;
  // A busy machine may take long to schedule the page and its web process: the bound is generous,
  // what is checked is only that the page saw the pointer before the press.
  await until(
    'the bar under the pointer',
    async () => {
      step = -step;
      const bar = await barNow();
      xdotool(
        'mousemove',
        String(Math.round(at[0] + bar.left + 4 + step)),
        String(Math.round(at[1] + (bar.top + bar.bottom) / 2)),
      );
      return dock.wd.run('return document.querySelector(\'[data-testid="dock-bar"]\').matches(":hover")');
    },
    30000,
  );
  xdotool('click', '1');
  xdotool('mousemove', '200', '150');
  await stays('the window in its place', () => String(dock.origin()) === String(at), 1000);
});
