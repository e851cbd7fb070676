// Support for the end-to-end test: a private X display with a compositor, the WebDriver service,
// a W3C WebDriver client, and readings of the X server from outside the program.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const binDir = process.env.NORVIX_BIN_DIR || path.join(root, 'build/bin');

// Our stand-ins for the macOS programs as scripts/start puts them on PATH: osascript's compiled
// front, then platform/bin.
export const platformPath = [path.join(path.dirname(binDir), 'platform-bin'), path.join(root, 'platform/bin')];

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const shown = (v) => (v instanceof Error ? v.message : JSON.stringify(v));

// Polls `probe` until it answers something truthy; fails with `what` after `ms` (a function is
// asked only then, so that it can tell what was seen).
export async function until(what, probe, ms = 15000) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) {
      const label = typeof what === 'function' ? await what() : what;
      throw new Error(`timed out waiting for ${label} (last: ${shown(last)})`);
    }
    await sleep(100);
  }
}

// Polls `probe` throughout `ms` and fails as soon as it answers something falsy or throws: for
// showing that nothing happened. `what` says what holds; a function is asked only on failure, so
// that it can tell what was seen then.
export async function stays(what, probe, ms, every = 100) {
  const end = Date.now() + ms;
  for (;;) {
    const last = Date.now() >= end;
    let got;
    try {
      got = await probe();
    } catch (e) {
      got = e;
    }
    if (!got || got instanceof Error) {
      const name = typeof what === 'function' ? what() : what;
      throw new Error(`no longer ${name} after ${ms - Math.max(0, end - Date.now())} ms (got: ${shown(got)})`);
    }
    if (last) return got;
    await sleep(Math.min(every, Math.max(0, end - Date.now())));
  }
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

// Children we started, ended by their own ids at the end.
const children = [];
export function track(child) {
  children.push(child);
  return child;
}
const running = (child) => child.exitCode === null && child.signalCode === null;
const exited = (child, ms) =>
  running(child) ? Promise.race([new Promise((r) => child.once('exit', r)), sleep(ms)]) : Promise.resolve();

export async function stopAll() {
  for (const child of children.reverse()) {
    if (running(child)) {
      try {
        process.kill(child.pid, 'SIGTERM');
      } catch {}
    }
    await exited(child, 2000);
    if (running(child)) {
      try {
        process.kill(child.pid, 'SIGKILL');
      } catch {}
      await exited(child, 1000);
    }
  }
  children.length = 0;
}

// Xvfb on a display number it picks itself, then xcompmgr so that transparency is real. `ms` bounds
// the wait for the display (a loaded machine may need more).
export async function startDisplay(ms = 10000) {
  const xvfb = track(
    spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    }),
  );
  let err = '';
  xvfb.stderr.on('data', (d) => (err += d));
  const number = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb did not start: ${err}`)), ms);
    xvfb.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) {
        clearTimeout(timer);
        resolve(out.trim());
      }
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}: ${err}`)));
  });
  const display = `:${number}`;
  track(spawn('xcompmgr', [], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' }));
  return display;
}

// A folder of fake programs that record each call's arguments, one line per call.
export function fakeBin(dir, names) {
  fs.mkdirSync(dir, { recursive: true });
  for (const name of names) {
    const file = path.join(dir, name);
    fs.writeFileSync(file, `#!/bin/sh\nprintf '%s\\n' "$*" >> "${file}.calls"\n`, { mode: 0o755 });
  }
  return (name) => {
    const log = path.join(dir, `${name}.calls`);
    return fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean) : [];
  };
}

export class WebDriver {
  constructor(port) {
    this.base = `http://127.0.0.1:${port}`;
  }

  async request(method, url, body) {
    const res = await fetch(this.base + url, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(30000),
    });
    const data = await res.json();
    if (!res.ok) throw new Error(`${method} ${url}: ${data.value?.error} ${data.value?.message}`);
    return data.value;
  }

  async newSession(binary, args) {
    const value = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
    });
    this.session = `/session/${value.sessionId}`;
    return value;
  }

  handles() {
    return this.request('GET', `${this.session}/window/handles`);
  }
  switchTo(handle) {
    return this.request('POST', `${this.session}/window`, { handle });
  }
  run(script, ...args) {
    return this.request('POST', `${this.session}/execute/sync`, { script, args });
  }
  // The script's last argument is the callback that ends it.
  runAsync(script, ...args) {
    return this.request('POST', `${this.session}/execute/async`, { script, args });
  }
  async find(css) {
    const value = await this.request('POST', `${this.session}/element`, { using: 'css selector', value: css });
    return Object.values(value)[0];
  }
  click(element) {
    return this.request('POST', `${this.session}/element/${element}/click`, {});
  }

  // The handle of the window whose page names this label.
  async handleFor(label) {
    for (const handle of await this.handles()) {
      await this.switchTo(handle);
      if (
        (await this.run('return window.__NORVIX_IPC__ && window.__NORVIX_IPC__.metadata.currentWindow.label')) === label
      ) {
        return handle;
      }
    }
    throw new Error(`no window labelled ${label}`);
  }
}

export async function startDriver(env) {
  const port = await freePort();
  const driver = track(spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' }));
  const wd = new WebDriver(port);
  await until('WebKitWebDriver', async () => (await fetch(`${wd.base}/status`)).ok, 10000);
  wd.pid = driver.pid;
  return wd;
}

// The children of a process, by reading /proc.
export function childrenOf(pid) {
  const out = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid)
        out.push({ pid: Number(entry), name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) });
    } catch {}
  }
  return out;
}

// Top-level windows with a title: id, viewable, input-shape rectangles, role, title.
export function xWindows(display) {
  const out = execFileSync(path.join(binDir, 'norvix_xprobe'), ['list'], { env: { ...process.env, DISPLAY: display } });
  return out
    .toString()
    .split('\n')
    .filter(Boolean)
    .map((line) => {
      const [id, state, rects, role, title] = line.split('\t');
      return { id, viewable: state === 'viewable', inputRects: Number(rects), role, title };
    });
}

export function xprop(display, id) {
  return execFileSync('xprop', ['-id', id], { env: { ...process.env, DISPLAY: display } }).toString();
}

export function xwininfo(display, id) {
  return execFileSync('xwininfo', ['-id', id], { env: { ...process.env, DISPLAY: display } }).toString();
}

export function x(display, program, args) {
  return execFileSync(program, args, { env: { ...process.env, DISPLAY: display } }).toString();
}

/** Writes the settings file a dock starts with; returns the data folder. */
export function seedConfig(home, config) {
  const dir = path.join(home, 'Library', 'Application Support', 'norvix-dock');
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  fs.writeFileSync(path.join(dir, 'config.json'), JSON.stringify(config), { mode: 0o600 });
  return dir;
}

// One dock under test: a private display, a temporary HOME and TMPDIR, fake programs first on
// PATH, the real executable started by the driver, and a handle for each of its three pages.
// Options: `fakes` (program names to record), `platform` (put our stand-ins on PATH after the
// fakes, as scripts/start does), `env` (more variables), `seed(home)` (write data files first),
// `beforeStart(display)` (start what the session has before the dock, such as a window manager).
/** Settings for a bar at the bottom whose one workspace holds the given widget only. */
export const barWith = (widget) => ({
  theme: 'glass',
  auto_hide: false,
  bar_position: 'bottom',
  workspaces: [{ id: 'work', name: 'Trabalho', color: '#3b82f6', pinned_apps: [], widgets: [widget] }],
});

/**
 * Writes the data files a dock starts with: a workspace whose only widget is the clipboard, and
 * the given clips.
 */
export function seedClipboardDock(home, clips) {
  const dir = seedConfig(home, barWith({ id: 'clip-1', widget_type: 'clipboard', size: 'tile', title: 'Clipboard' }));
  fs.writeFileSync(path.join(dir, 'clipboard_library.json'), JSON.stringify({ clips, collections: [] }), {
    mode: 0o600,
  });
}

// Our zenity for the file chooser: notes that it is open, and stays until the test closes it (as a
// cancel).
export function fakeChooser(dir) {
  const file = path.join(dir, 'bin', 'zenity');
  const open = path.join(dir, 'chooser-open');
  const close = path.join(dir, 'chooser-close');
  const pid = path.join(dir, 'chooser-pid');
  fs.writeFileSync(
    file,
    `#!/bin/sh\nrm -f '${close}'\necho $$ > '${pid}'\ntouch '${open}'\nwhile [ ! -e '${close}' ]; do sleep 0.05; done\nrm -f '${open}'\nexit 1\n`,
    { mode: 0o755 },
  );
  return {
    isOpen: () => fs.existsSync(open),
    close: () => fs.writeFileSync(close, ''),
    // Its process, once it has started.
    pid: () => Number(fs.readFileSync(pid, 'utf8')),
  };
}

/** A temporary file beside the library: a save of it is being written. */
export function libraryBeingWritten(dock) {
  return fs.readdirSync(dock.dataDir).some((n) => n.startsWith('.clipboard_library.json.tmp-'));
}

/** Whether the library file on disk starts with the clip `id` (false while there is no file). */
export function libraryHolds(dock, id) {
  try {
    const head = fs.readFileSync(path.join(dock.dataDir, 'clipboard_library.json'), 'utf8').slice(0, 200);
    return new RegExp(`"id":\\s*"${id}"`).test(head);
  } catch {
    return false;
  }
}

/** The centre of the first element matching `css` in the current page, or null while there is none. */
export function elementCentre(dock, css) {
  return dock.wd.run(
    `const el = document.querySelector(arguments[0]);
     if (!el) return null;
     const r = el.getBoundingClientRect();
     return [r.left + r.width / 2, r.top + r.height / 2];`,
    css,
  );
}

/**
 * A real click of the X pointer at a point of the dock window (a trusted user gesture for the
 * page), after the pointer is seen over `hoverCss` when one is given. Meanwhile the pointer aims
 * at the centre of `aimCss` (by default the target itself; a button inside a row, say).
 */
export async function clickAt(dock, [x, y], hoverCss, aimCss = hoverCss) {
  const [ox, oy] = dock.origin();
  // What the click-through loop does once the pointer is over the bar or a popover.
  assert.deepEqual(await dock.invoke('set_ignore_cursor_events', { ignore: false }), { ok: null });
  dock.x('xdotool', ['mousemove', String(Math.round(ox + x)), String(Math.round(oy + y))]);
  if (hoverCss) {
    // WebKit updates :hover from motion. On a busy machine the page's own click-through loop,
    // acting on an older reading of the pointer, may have let the window ignore the pointer just
    // as it arrived, and the target may still be settling (a popover is placed once measured, a
    // button's label and so its width change with a status). So each look asks again, aims at
    // where the element is now, read once (a point kept from an earlier reading may lie beside
    // a button that has since narrowed), and nudges the pointer a pixel from where the last look
    // left it, as a hand on the mouse does.
    let step = 1;
    // On failure, say what the page had under the pointer and at the target's centre.
    const seen = () =>
      dock.wd
        .run(
          `const el = document.querySelector(arguments[0]);
           const r = el?.getBoundingClientRect();
           const name = (e) => (e ? e.tagName + '.' + e.className : 'nothing');
           const top = r && document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
           const under = document.elementFromPoint(arguments[1], arguments[2]);
           return el ? 'over its centre: ' + name(top) + '; under the pointer: ' + name(under) : 'target gone';`,
          hoverCss,
          ...pointerInPage(dock),
        )
        .catch((e) => String(e));
    await until(
      async () => `the pointer over the target (${await seen()})`,
      async () => {
        step = -step;
        await dock.invoke('set_ignore_cursor_events', { ignore: false });
        const [cx, cy] = (await elementCentre(dock, aimCss)) ?? [x, y];
        const [nx, ny] = dock.origin();
        dock.x('xdotool', ['mousemove', String(Math.round(nx + cx + step)), String(Math.round(ny + cy))]);
        return dock.wd.run('return !!document.querySelector(arguments[0])?.matches(":hover")', hoverCss);
      },
      30000,
    );
  }
  dock.x('xdotool', ['click', '1']);
}

// The X pointer in the dock page's coordinates.
function pointerInPage(dock) {
  const at = dock.x('xdotool', ['getmouselocation']);
  const [ox, oy] = dock.origin();
  return [Number(at.match(/x:(-?\d+)/)[1]) - ox, Number(at.match(/y:(-?\d+)/)[1]) - oy];
}

export const LABELS = ['main', 'settings', 'clipboard-library'];

export async function startDock({ fakes = ['xdg-open'], platform = false, env: extra = {}, seed, beforeStart } = {}) {
  const os = await import('node:os');
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'norvix-e2e-'));
  const home = path.join(tmp, 'home');
  const runtime = path.join(tmp, 'run');
  fs.mkdirSync(home, { recursive: true });
  fs.mkdirSync(runtime, { recursive: true, mode: 0o700 });
  if (seed) await seed(home);
  const calls = fakeBin(path.join(tmp, 'bin'), fakes);
  const display = await startDisplay();
  if (beforeStart) await beforeStart(display);
  const pathList = [path.join(tmp, 'bin'), ...(platform ? platformPath : []), process.env.PATH];
  const env = {
    PATH: pathList.join(':'),
    DISPLAY: display,
    HOME: home,
    TMPDIR: tmp,
    XDG_RUNTIME_DIR: runtime,
    LANG: 'C.UTF-8',
    ...extra,
  };
  const wd = await startDriver(env);
  // The driver launches the program and asks for automation (--automation); nothing else may.
  await wd.newSession(path.join(binDir, 'norvix-dock'), ['--automation']);
  const child = childrenOf(wd.pid).find((c) => c.name === 'norvix-dock');
  if (!child) throw new Error("the dock does not run as the driver's child");
  const win = (label) => xWindows(display).find((w) => w.role === label);
  await until('three windows', () => LABELS.every((l) => win(l)));
  const handles = {};
  for (const label of LABELS) handles[label] = await wd.handleFor(label);
  await wd.switchTo(handles.main);
  await until('the page to start', () => wd.run('return document.readyState === "complete"'));
  const dock = {
    tmp,
    home,
    env,
    display,
    wd,
    pid: child.pid,
    calls,
    handles,
    win,
    dataDir: path.join(home, 'Library', 'Application Support', 'norvix-dock'),
    // A command called from the current page: { ok: value } or { err: message }.
    invoke: (cmd, args = {}) =>
      wd.runAsync(
        `const done = arguments[arguments.length - 1];
         window.__NORVIX_IPC__.invoke(arguments[0], arguments[1]).then((v) => done({ ok: v }), (e) => done({ err: e }));`,
        cmd,
        args,
      ),
    // Main's upper-left corner on the screen.
    origin() {
      const info = xwininfo(display, win('main').id);
      return [
        Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]),
        Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]),
      ];
    },
    x: (program, args) => x(display, program, args),
    // Keys pressed on the X display, as the user types them.
    key: (...keys) => x(display, 'xdotool', ['key', '--clearmodifiers', ...keys]),
    // The dock window `label` takes the keyboard, as it does when the user clicks it.
    focus: (label = 'main') => x(display, 'xdotool', ['windowfocus', '--sync', String(Number(win(label).id))]),
    async stop() {
      try {
        process.kill(child.pid, 'SIGTERM');
      } catch {}
      await stopAll();
      // A web process of a dock a test ended may still write its cache for a moment.
      fs.rmSync(tmp, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
  return dock;
}

// A process gone, or a zombie awaiting its parent.
export function ended(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).startsWith('Z');
  } catch {
    return true;
  }
}

// A paste script still running.
// Whether `dock` has a paste script of our osascript stand-in running. Only that dock's children
// count (the test files run side by side, each with docks of its own), and only a paste (it
// carries the text's variable), not a media reading.
export function pasteScriptRunning(dock) {
  const script = path.join(root, 'platform/bin/osascript');
  const ours = `HOME=${dock.home}`;
  return fs.readdirSync('/proc').some((pid) => {
    if (!/^\d+$/.test(pid) || ended(pid)) return false;
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').includes(script)) return false;
      const env = fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      return env.includes(ours) && env.some((v) => v.startsWith('NORVIX_CLIP_TEXT='));
    } catch {
      return false;
    }
  });
}

// Another X client (xclip) owning the clipboard with the PNG file's image, once it is offered;
// answers that client.
export async function offerImageOnClipboard(dock, file) {
  const owner = track(
    spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'image/png', '-i', file], {
      env: dock.env,
      stdio: 'ignore',
    }),
  );
  await until('the image on the clipboard', () =>
    dock.x('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o']).includes('image/png'),
  );
  return owner;
}

// What the clipboard offers as `target` (bytes); throws while nobody offers it.
export function xclipOut(env, target) {
  return execFileSync('xclip', ['-selection', 'clipboard', '-t', target, '-o'], {
    env,
    stdio: ['ignore', 'pipe', 'ignore'],
    timeout: 5000,
  });
}

// Gives the X clipboard to an xclip that serves `data` (as `target`, or as xclip's own text types
// when none is given) until someone else takes it.
export async function putOnClipboard(dock, data, target) {
  await new Promise((resolve, reject) => {
    const child = spawn('xclip', ['-selection', 'clipboard', ...(target ? ['-t', target] : []), '-i'], {
      env: dock.env,
      stdio: ['pipe', 'ignore', 'ignore'],
    });
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`xclip ended with ${code}`))));
    child.stdin.end(data);
  });
  // xclip forks a server that takes the selection, and may end before the server has it.
  await until('the clipboard to hold what was put there', () =>
    xclipOut(dock.env, target ?? 'UTF8_STRING').equals(Buffer.from(data)),
  );
}

// The page copies `text` as a user's copy would; the dock's process then owns the X clipboard.
// Answers 'ok' or the page's error.
export async function copyInPage(dock, text) {
  const copied = await dock.wd.runAsync(
    `const done = arguments[arguments.length - 1];
     navigator.clipboard.writeText(arguments[0]).then(() => done('ok'), (e) => done(String(e)));`,
    text,
  );
  if (copied === 'ok') await until('the dock owning the clipboard', () => clipboardText(dock.env) === text);
  return copied;
}

// The clipboard's text as X clients see it; empty while nobody offers text (xclip's complaint about
// that stays out of the report).
export function clipboardText(env) {
  return selectionText('clipboard', env);
}

function selectionText(selection, env) {
  try {
    return execFileSync('xclip', ['-selection', selection, '-o'], {
      env,
      stdio: ['ignore', 'pipe', 'ignore'],
      timeout: 5000,
    }).toString();
  } catch {
    return '';
  }
}

// The text of the GTK entry that holds the keyboard focus: Ctrl+A selects it all, and GTK then
// offers the selection as PRIMARY. Empty while the entry is empty or does not answer.
export function focusedEntryText(env) {
  try {
    execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a'], { env });
  } catch {
    return '';
  }
  return selectionText('primary', env);
}

// Another X client on the dock's display: a zenity window titled `title` (`args` follow the
// title), once it is shown. `output` resolves with what it printed when it ends.
export async function startZenity(dock, title, args) {
  const child = track(
    spawn('zenity', ['--title', title, ...args], { env: dock.env, stdio: ['ignore', 'pipe', 'ignore'] }),
  );
  let printed = '';
  child.stdout.on('data', (d) => (printed += d));
  const output = new Promise((resolve) => child.on('exit', () => resolve(printed)));
  const id = await until(`the window "${title}"`, () => firstWindow(dock.display, title));
  return { child, id, output };
}

/** Waits for the dock's main view to be rendered in the current page. */
export function dockPageLoaded(dock) {
  return until('the dock page to finish loading', () =>
    dock.wd.run('return document.querySelector("[data-view=main]") !== null'),
  );
}

/** Whether an overlay whose search field's placeholder starts with `placeholderStart` is open. */
export function overlayOpen(dock, placeholderStart) {
  return dock.wd.run(
    'return Array.from(document.querySelectorAll("input")).some((i) => i.placeholder.startsWith(arguments[0]))',
    placeholderStart,
  );
}

export const quickPasteOpen = (dock) => overlayOpen(dock, 'Quick Paste:');

/** Waits for an overlay's search field to hold the focus. */
export function searchFieldFocused(dock) {
  return until('the search field to take the keys', () =>
    dock.wd.run('return document.activeElement?.getAttribute("role") === "combobox"'),
  );
}

/** Ids of the windows xdotool finds, '' when none. */
export function search(display, args) {
  try {
    return x(display, 'xdotool', ['search', ...args]).trim();
  } catch {
    return '';
  }
}

/** The first shown window titled `title`, '' while there is none. */
export const firstWindow = (display, title) => search(display, ['--onlyvisible', '--name', title]).split('\n')[0];

/** Starts openbox on `display` and waits until it manages the screen. */
export async function startOpenbox(display) {
  track(spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' }));
  await until('the window manager', () =>
    x(display, 'xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']).includes('window id'),
  );
}

// A PNG, width × height, 8-bit RGB: of one grey, or of random pixels (`noise`), a new picture each
// time that deflate cannot shrink.
export function pngImage(width, height, { noise = false } = {}) {
  const crc = (buf) => {
    let c = ~0;
    for (const byte of buf) {
      c ^= byte;
      for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
    }
    return ~c >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const grey = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x80)]);
  const rows = Array.from({ length: height }, () =>
    noise ? Buffer.concat([Buffer.from([0]), crypto.randomBytes(width * 3)]) : grey,
  );
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
