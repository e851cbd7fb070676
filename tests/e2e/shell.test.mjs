// The dock running on screen: the real executable under Xvfb with a temporary HOME, checked from
// outside (X properties, input shape, data files) and through its pages with WebKitWebDriver.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { execFileSync, spawn } from 'node:child_process';
import { after, before, test } from 'node:test';

import {
  binDir,
  childrenOf,
  ended,
  fakeBin,
  freePort,
  startDock,
  stays,
  stopAll,
  track,
  until,
  x,
  xprop,
  xWindows,
  xwininfo,
} from './support.mjs';

const TITLES = {
  main: 'Norvix Dock',
  settings: 'Ajustes do Norvix Dock',
  'clipboard-library': 'Biblioteca de Clipboard & OCR — Norvix Dock',
};

let dock;
let display;
let tmp;
let wd;
let home;
let dockPid;
let calls;
let handles = {};
let win;

before(async () => {
  dock = await startDock();
  ({ display, tmp, wd, home, calls, handles, win } = dock);
  dockPid = dock.pid;
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

const execBytes = (args) => execFileSync('import', args, { env: { ...process.env, DISPLAY: display } });

test('three windows with their titles: main shown, the others hidden', () => {
  for (const [label, title] of Object.entries(TITLES)) {
    const w = win(label);
    assert.equal(w.title, title);
    assert.equal(w.viewable, label === 'main', `${label} shown`);
  }
  // One web process serves the three pages.
  const web = childrenOf(dockPid).filter((c) => c.name.startsWith('WebKitWebProces'));
  assert.equal(web.length, 1);
});

test('main is a transparent, undecorated, always-on-top dock on every desktop', () => {
  const props = xprop(display, win('main').id);
  const state = props.match(/_NET_WM_STATE\(ATOM\) = (.*)/)[1];
  for (const atom of ['_NET_WM_STATE_ABOVE', '_NET_WM_STATE_SKIP_TASKBAR', '_NET_WM_STATE_STICKY']) {
    assert.ok(state.includes(atom), `${atom} in ${state}`);
  }
  // Motif hints: the decorations flag set, no decorations.
  assert.match(props, /_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0,/);
  assert.match(props, /program specified minimum size: 1360 by 480/);
  assert.match(props, /program specified maximum size: 1360 by 480/);
  const info = xwininfo(display, win('main').id);
  assert.match(info, /Width: 1360/);
  assert.match(info, /Height: 480/);
  assert.match(info, /Depth: 32/, 'an RGBA visual');
});

test('main is see-through: page content blends with what lies below, also after repaints', async () => {
  await wd.switchTo(handles.main);
  // A translucent patch whose text changes a few times, so part of it is painted again.
  await wd.run(`
    const p = document.createElement('div');
    p.id = 'e2e-patch';
    p.style.cssText = 'position:fixed;left:40px;top:40px;width:200px;height:60px;background:rgba(200,50,50,0.8);color:#fff;font:14px sans-serif;z-index:99999';
    document.body.appendChild(p);
    let n = 0;
    const tick = () => { p.textContent = 'repaint ' + n; if (++n < 6) setTimeout(tick, 60); };
    tick();`);
  await until('the last repaint in a frame', () =>
    wd.runAsync(`
      const done = arguments[arguments.length - 1];
      if (document.getElementById('e2e-patch').textContent !== 'repaint 5') return done(false);
      requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`),
  );
  const info = xwininfo(display, win('main').id);
  const left = Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]);
  const top = Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]);
  const pixel = (px, py) => [...execBytes(['-window', 'root', '-crop', `1x1+${px}+${py}`, '-depth', '8', 'rgb:-'])];
  const below = pixel(5, 5); // the desktop, outside every window
  const expected = [200, 50, 50].map((c, i) => Math.round(0.8 * c + 0.2 * below[i]));
  const points = [
    [150, 50], // under the changing text
    [150, 95], // below it, painted once
  ];
  // The compositor puts the page's frame on screen a little later: read until two readings agree.
  let previous;
  const screen = await until('the pixels on screen to settle', () => {
    const now = points.map(([dx, dy]) => pixel(left + dx, top + dy));
    const settled = JSON.stringify(now) === JSON.stringify(previous);
    previous = now;
    return settled && now;
  });
  for (const [i, [dx, dy]] of points.entries()) {
    const got = screen[i];
    got.forEach((c, i) => assert.ok(Math.abs(c - expected[i]) <= 3, `(${dx},${dy}) ${got} vs ${expected}`));
  }
  await wd.run(`document.getElementById('e2e-patch').remove();`);
});

test('the input shape of main is empty after start-up', () => {
  assert.equal(win('main').inputRects, 0);
  assert.ok(win('settings').inputRects > 0);
});

test('both data files were created', () => {
  const data = path.join(home, 'Library', 'Application Support', 'norvix-dock');
  for (const file of ['config.json', 'clipboard_library.json']) {
    assert.ok(fs.existsSync(path.join(data, file)), file);
  }
});

test('the page is served with the completed policy', async () => {
  await wd.switchTo(handles.main);
  const page = await wd.runAsync(`
    const done = arguments[arguments.length - 1];
    (async () => {
      const res = await fetch('/index.html');
      const scripts = [];
      const urls = new Set(performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.endsWith('.js')));
      for (const s of document.querySelectorAll('script[src]')) urls.add(s.src);
      for (const url of urls) scripts.push({ url, text: await (await fetch(url)).text() });
      let evalBlocked = false;
      try { eval('1'); } catch (e) { evalBlocked = true; }
      done({ csp: res.headers.get('content-security-policy'), html: await res.text(), scripts, evalBlocked,
             styleNonce: document.querySelector('style') && document.querySelector('style').nonce });
    })().catch((e) => done({ error: String(e) }));`);
  assert.equal(page.error, undefined);
  assert.ok(page.evalBlocked, 'the policy is in force');
  const policy = Object.fromEntries(
    page.csp
      .split(';')
      .map((d) => d.trim().split(/\s+/))
      .filter((d) => d[0])
      .map(([name, ...src]) => [name, src]),
  );
  assert.deepEqual(policy['default-src'], ["'self'"]);
  // Pictures come only from data: addresses and the shell's own pictures; nothing else may load one.
  assert.deepEqual(policy['img-src'], ["'self'", 'data:']);
  assert.ok(!page.html.includes('__NORVIX_STYLE_NONCE__'));
  const nonces = [...page.html.matchAll(/nonce="(\d+)"/g)].map((m) => m[1]);
  assert.ok(nonces.length > 0);
  for (const n of nonces) assert.ok(policy['style-src'].includes(`'nonce-${n}'`), `nonce ${n} in style-src`);
  assert.ok(page.styleNonce, 'the live page carries a nonce too');
  assert.ok(page.scripts.length > 0);
  for (const { url, text } of page.scripts) {
    const digest = `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
    assert.ok(policy['script-src'].includes(digest), `${url}: ${digest} in script-src`);
  }
});

test('a command called from the page returns through the bridge', async () => {
  await wd.switchTo(handles.main);
  const invoke = (cmd, args) =>
    wd.runAsync(
      `const done = arguments[arguments.length - 1];
       window.__NORVIX_IPC__.invoke(arguments[0], arguments[1]).then((v) => done({ ok: v }), (e) => done({ err: e }));`,
      cmd,
      args,
    );
  // The pointer over the dock: its place relative to main's content area comes back.
  const info = xwininfo(display, win('main').id);
  const left = Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]);
  const top = Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]);
  x(display, 'xdotool', ['mousemove', String(left + 100), String(top + 50)]);
  assert.deepEqual(
    await until('the pointer reading', async () => (await invoke('get_cursor_in_window', {})).ok),
    [100, 50],
  );

  x(display, 'xdotool', ['mousemove', '5', '5']);
  assert.deepEqual(await invoke('get_cursor_in_window', {}), { ok: null });

  const unknown = await invoke('no_such_command', {});
  assert.equal(typeof unknown.err, 'string');
  assert.match(unknown.err, /no_such_command/);
  // Built-in commands outside the access table are refused in every window.
  for (const label of Object.keys(TITLES)) {
    await wd.switchTo(handles[label]);
    const refused = await invoke('plugin:window|set_title', { title: 'x' });
    assert.match(refused.err, /not allowed/, label);
  }
});

test('window commands reach the window system: displays, placement, click-through', async () => {
  await wd.switchTo(handles.main);
  const invoke = (cmd, args) =>
    wd.runAsync(
      `const done = arguments[arguments.length - 1];
       window.__NORVIX_IPC__.invoke(arguments[0], arguments[1]).then((v) => done({ ok: v }), (e) => done({ err: e }));`,
      cmd,
      args,
    );
  const monitors = (await invoke('list_monitors', {})).ok;
  assert.equal(monitors.length, 1);
  assert.deepEqual(
    [monitors[0].index, monitors[0].width, monitors[0].height, monitors[0].is_current],
    [0, 1920, 1080, true],
  );
  assert.match(monitors[0].name, /^Tela 1 \(.+\)$/);

  const place = () => {
    const info = xwininfo(display, win('main').id);
    return [
      Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]),
      Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]),
    ];
  };
  assert.deepEqual(place(), [(1920 - 1360) / 2, 1080 - 480 - 4], 'at the bottom after start-up');
  await invoke('position_dock_window', { position: 'top', monitorIndex: null });
  await until('main at the top', () => place()[1] === 6);
  await invoke('position_dock_window', { position: 'bottom', monitorIndex: 0 });
  await until('main at the bottom', () => place()[1] === 1080 - 480 - 4);

  assert.deepEqual(await invoke('set_ignore_cursor_events', { ignore: false }), { ok: null });
  await until('main takes the pointer', () => win('main').inputRects > 0);
  assert.deepEqual(await invoke('set_ignore_cursor_events', { ignore: true }), { ok: null });
  await until('main lets it through', () => win('main').inputRects === 0);
});

test('an event reaches a hidden window, and a close request on settings only hides it', async () => {
  await wd.switchTo(handles['clipboard-library']);
  await wd.runAsync(`
    const done = arguments[arguments.length - 1];
    window.__seen = [];
    window.__NORVIX_IPC__.listen('settings-opened', (e) => window.__seen.push(e)).then(() => done(true));`);
  assert.equal(win('clipboard-library').viewable, false);

  await wd.switchTo(handles.main);
  await wd.runAsync(`
    const done = arguments[arguments.length - 1];
    window.__NORVIX_IPC__.invoke('open_settings_window', {}).then(done, done);`);
  await until('settings on screen', () => win('settings').viewable);

  await wd.switchTo(handles['clipboard-library']);
  const seen = await until('the event in the hidden window', () =>
    wd.run('return window.__seen.length && window.__seen'),
  );
  assert.deepEqual(seen, [{ event: 'settings-opened', payload: null }]);

  x(display, binDir + '/norvix_xprobe', ['close', win('settings').id]);
  await until('settings hidden', () => !win('settings').viewable);
  await stays(
    'the window kept, three pages and the dock running',
    async () => {
      assert.ok(win('settings'), 'the window still exists');
      assert.equal((await wd.handles()).length, 3);
      process.kill(dockPid, 0);
      return true;
    },
    300,
  );
});

test('pages stay in the application; links to the web open in the browser', async () => {
  await wd.switchTo(handles.main);
  await wd.run(`location.href = 'https://example.com/away'; window.open('https://example.org/popup');`);
  await stays(
    'on the page, with nothing opened',
    async () => {
      assert.equal(await wd.run('return location.href'), 'norvix://localhost/index.html');
      assert.deepEqual(calls('xdg-open'), [], 'nothing opens without the user');
      return true;
    },
    500,
  );

  await wd.run(`
    const a = document.createElement('a');
    a.id = 'e2e-link'; a.href = 'https://example.com/docs'; a.target = '_blank'; a.textContent = 'docs';
    a.style.cssText = 'position:fixed;left:10px;top:10px;z-index:99999;display:block;width:80px;height:30px;background:#fff';
    document.body.appendChild(a);`);
  await wd.click(await wd.find('#e2e-link'));
  assert.deepEqual(await until('xdg-open', () => calls('xdg-open').length && calls('xdg-open')), [
    'https://example.com/docs',
  ]);
  assert.equal(await wd.run('return location.href'), 'norvix://localhost/index.html');
  assert.equal((await wd.handles()).length, 3, 'no new window');
});

test('automation is refused unless the driver launched the program', async () => {
  // Started by hand with an inspector address but without the driver's --automation: no inspector
  // opens, so no driver can take the pages over.
  const port = await freePort();
  const other = path.join(tmp, 'other-home');
  fs.mkdirSync(other);
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: other,
    TMPDIR: other,
    WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}`,
  };
  const dock = track(spawn(path.join(binDir, 'norvix-dock'), [], { env, stdio: 'ignore' }));
  await until('the second dock', () => childrenOf(dock.pid).some((c) => c.name.startsWith('WebKitWebProces')));
  const reached = () =>
    new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1');
      socket.on('connect', () => (socket.destroy(), resolve(true)));
      socket.on('error', () => resolve(false));
    });
  await stays('nothing listening on the inspector address', async () => !(await reached()), 500);
  process.kill(dock.pid, 'SIGTERM');
});

test('without a GPU the pages draw with two rasterizer threads; a value the user set wins', async () => {
  const webOf = (pid) => childrenOf(pid).find((c) => c.name.startsWith('WebKitWebProces'));
  const threads = (pid) => {
    const environ = fs.readFileSync(`/proc/${webOf(pid).pid}/environ`, 'utf8').split('\0');
    return environ.find((v) => v.startsWith('LP_NUM_THREADS='))?.slice('LP_NUM_THREADS='.length);
  };
  const gpu = fs.existsSync('/dev/dri') && fs.readdirSync('/dev/dri').some((n) => n.startsWith('renderD'));
  assert.equal(threads(dockPid), gpu ? undefined : '2');

  const other = path.join(tmp, 'threads-home');
  fs.mkdirSync(other);
  const env = { ...process.env, DISPLAY: display, HOME: other, TMPDIR: other, LP_NUM_THREADS: '5' };
  const dock = track(spawn(path.join(binDir, 'norvix-dock'), [], { env, stdio: 'ignore' }));
  await until('the second dock', () => webOf(dock.pid));
  assert.equal(threads(dock.pid), '5');
  const web = webOf(dock.pid).pid;
  process.kill(dock.pid, 'SIGTERM');
  await until(
    'the second dock and its web process ended',
    () => (dock.exitCode !== null || dock.signalCode !== null) && ended(web),
  );
});
