// The dock under faults and misuse: its web process killed again and again, a second start on
// the same data folder, a subframe calling commands, and what its log keeps and who may read it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  LABELS as PAGES,
  binDir,
  childrenOf,
  ended,
  sleep,
  startDock,
  stays,
  track,
  until,
  xWindows,
} from './support.mjs';

const LOG_LIMIT = 40000;

// The bridge's trace: one line per command call, with the window's label.
const traceDir = fs.mkdtempSync(path.join(os.tmpdir(), 'norvix-e2e-trace-'));
const trace = path.join(traceDir, 'trace');

let dock;
let logDir;
let logFile;
before(async () => {
  dock = await startDock({
    env: { NORVIX_IPC_TRACE: trace },
    seed(home) {
      // Invalid data files: the log may say why, never what they held.
      const data = path.join(home, 'Library', 'Application Support', 'norvix-dock');
      fs.mkdirSync(data, { recursive: true });
      fs.writeFileSync(
        path.join(data, 'config.json'),
        JSON.stringify({ theme: 'glass', auto_hide: false, bar_position: 'bottom', icon_size: -5, workspaces: [] }),
      );
      fs.writeFileSync(path.join(data, 'clipboard_library.json'), '{"clips":[{"id":"a","pinned":12345}]}');
      // A log an older build left readable by everyone, one record short of its limit.
      logDir = path.join(home, 'Library', 'Logs', 'com.norvix.dock');
      logFile = path.join(logDir, 'norvix-dock.log');
      fs.mkdirSync(logDir, { recursive: true, mode: 0o755 });
      fs.chmodSync(logDir, 0o755);
      fs.writeFileSync(logFile, `${'x'.repeat(LOG_LIMIT - 20)}\n`, { mode: 0o644 });
      fs.chmodSync(logFile, 0o644);
    },
  });
});
after(async () => {
  await dock?.stop();
  fs.rmSync(traceDir, { recursive: true, force: true });
});

const log = () => fs.readFileSync(logFile, 'utf8');
const mode = (p) => fs.statSync(p).mode & 0o777;
const webProcess = (pid) => childrenOf(pid).find((c) => c.name.startsWith('WebKitWebProces'));

test('the log is the user’s alone and keeps reasons and hosts, not values and addresses', async () => {
  const { wd, handles, calls } = dock;
  await wd.switchTo(handles.main);
  await wd.run(`
    const a = document.createElement('a');
    a.id = 'e2e-link'; a.href = 'https://example.com/private/notes?token=s3cr3t#part'; a.target = '_blank';
    a.textContent = 'link';
    a.style.cssText = 'position:fixed;left:10px;top:10px;z-index:99999;display:block;width:80px;height:30px;background:#fff';
    document.body.appendChild(a);`);
  await wd.click(await wd.find('#e2e-link'));
  await until('the browser', () => calls('xdg-open').length);
  await wd.run(`document.getElementById('e2e-link').remove();`);
  assert.deepEqual(
    calls('xdg-open'),
    ['https://example.com/private/notes?token=s3cr3t#part'],
    'the browser gets it all',
  );

  assert.equal(mode(logDir), 0o700);
  assert.equal(mode(logFile), 0o600, 'restarted past its size, the file is the owner’s only');
  const text = log();
  assert.ok(!text.includes('xxxx'), 'the file was restarted');
  const reason = (what) => text.match(new RegExp(`${what} \\((.*?)\\); arquivo preservado em `))?.[1];
  assert.match(
    reason('Configuração ilegível'),
    /^field `icon_size`: invalid value: integer, expected u32 at line 1 column \d+$/,
  );
  assert.match(
    reason('Biblioteca de clipboard ilegível'),
    /^field `clips\[0\]\.pinned`: invalid type: integer, expected a boolean at line 1 column \d+$/,
  );
  const opened = text.split('\n').filter((l) => l.includes('Abrindo no navegador'));
  assert.deepEqual(
    opened.map((l) => l.slice(l.indexOf('] ') + 2)),
    ['Abrindo no navegador: https://example.com'],
  );
  assert.ok(!text.includes('s3cr3t') && !text.includes('/private'), text);
});

test('a subframe’s message gets no answer and a Warn record; the top-level page still calls', async () => {
  const { wd, handles } = dock;
  await wd.switchTo(handles.main);
  const got = await wd.runAsync(`
    const done = arguments[arguments.length - 1];
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    const port = frame.contentWindow.webkit.messageHandlers.norvix;
    const guess = JSON.stringify({ cmd: 'load_config', args: {}, key: '0123456789abcdef0123456789abcdef' });
    Promise.all([JSON.stringify({ cmd: 'load_config', args: {} }), guess].map((m) => port.postMessage(m))).then(
      (replies) => { frame.remove(); done({ replies: replies.map((r) => (r === undefined ? 'undefined' : r)) }); },
      (e) => { frame.remove(); done({ err: String(e) }); },
    );`);
  assert.deepEqual(got, { replies: ['undefined', 'undefined'] });
  const refused = log()
    .split('\n')
    .filter((l) => l.includes('[WARN] Mensagem recusada na janela main: não veio do quadro principal da página'));
  assert.equal(refused.length, 2, log());
  const config = await dock.invoke('load_config');
  assert.equal(config.ok?.theme, 'glass');
});

// The dock's executable started by hand with the test dock's environment.
const start = () => {
  const child = track(
    spawn(path.join(binDir, 'norvix-dock'), [], { env: dock.env, stdio: ['ignore', 'pipe', 'pipe'] }),
  );
  const out = { stdout: '', stderr: '', child };
  child.stdout.on('data', (d) => (out.stdout += d));
  child.stderr.on('data', (d) => (out.stderr += d));
  out.exit = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return out;
};
const config = () => JSON.parse(fs.readFileSync(path.join(dock.dataDir, 'config.json'), 'utf8'));

test('a second start on the same data folder leaves at once; the first keeps running and its settings', async () => {
  const { wd, handles, display } = dock;
  await wd.switchTo(handles.main);
  const loaded = await dock.invoke('load_config');
  const saved = await dock.invoke('save_config', { config: { ...loaded.ok, theme: 'neon' } });
  assert.deepEqual(saved, { ok: null });
  const windowsBefore = xWindows(display).length;

  const second = start();
  // A bound for a busy machine, not a speed goal: the second start must leave, not stay.
  const code = await Promise.race([second.exit, sleep(15000).then(() => 'still running')]);
  assert.equal(code, 0);
  assert.equal(second.stdout, '');
  assert.equal(
    second.stderr,
    `O Norvix Dock já está em execução para esta pasta de dados: ${dock.dataDir}\n`,
    'one line, and nothing else',
  );
  assert.match(log(), /\[app_lib\]\[INFO\] O Norvix Dock já está em execução para esta pasta de dados: /);
  process.kill(dock.pid, 0);
  assert.equal(xWindows(display).length, windowsBefore, 'no window of its own');
  assert.equal((await dock.invoke('load_config')).ok.theme, 'neon');
  assert.equal(config().theme, 'neon');
});

let handStarted;

test('a dock killed with SIGKILL leaves no lock behind: the next start runs, with the settings', async () => {
  const { display } = dock;
  process.kill(dock.pid, 'SIGKILL');
  await until('the first dock to end', () => ended(dock.pid));
  fs.writeFileSync(trace, '');
  const third = start();
  await until('the next dock’s pages', () => webProcess(third.child.pid), 30000);
  await until('its windows', () => xWindows(display).some((w) => w.role === 'main'), 30000);
  await stays(
    () => `running: ${third.stderr}`,
    () => third.child.exitCode === null,
    1000,
  );
  assert.equal(config().theme, 'neon');
  handStarted = third;
});

// WebDriver's session (and with it the dock it launched) ends with the web process: the dock
// started by hand above is watched from outside, through the trace of its bridge, its log, its
// processes and windows.
test('the web process killed twice within seconds: the pages come back after the retry delay', async () => {
  assert.ok(handStarted, 'the dock started by hand runs');
  const { child: hand } = handStarted;
  const calls = (label) =>
    fs
      .readFileSync(trace, 'utf8')
      .split('\n')
      .filter((l) => l.includes(' call ') && l.endsWith(` ${label}`)).length;
  const webProcesses = () => childrenOf(hand.pid).filter((c) => c.name.startsWith('WebKitWebProces') && !ended(c.pid));
  // Every page has called since `before` (a count per page): each reloaded page runs in a process
  // of its own, which is then past its start. WebKit ends the whole program when a web process
  // dies before it has told the UI process its id ("readPIDFromPeer: Unexpected short read from
  // PID socket", SIGTRAP, nothing in our log), and may never report one killed a little later:
  // no dock can mend either, so the test kills only processes whose pages have run. A process's
  // age says nothing here: on a busy machine one is still loading its libraries after 1.5 s.
  const counts = () => Object.fromEntries(PAGES.map((label) => [label, calls(label)]));
  const backSince = (before) => webProcesses().length > 0 && PAGES.every((label) => calls(label) > before[label]);
  const killPages = () => {
    const web = webProcesses();
    assert.ok(web.length > 0);
    for (const w of web) process.kill(w.pid, 'SIGKILL');
  };
  await until(
    'the pages of the dock started by hand',
    () => backSince(Object.fromEntries(PAGES.map((label) => [label, 0]))),
    30000,
  );

  let count = counts();
  const firstKill = Date.now();
  killPages();
  // Three pages, each starting a web process of its own: on a busy machine that takes a while.
  await until('the pages back at once after the first end', () => backSince(count), 30000);
  count = counts();
  // Within the minute in which the shell counts an end as a repeat. A shell that gives up on a
  // repeat, or does not count it as one, fails the log checks below whatever the delay.
  assert.ok(Date.now() - firstKill < 60000, `the second end follows within 60 s (${Date.now() - firstKill} ms)`);
  const before = log().length;
  killPages();
  const secondKill = Date.now();
  // What the log says after the second end, in full when a wait fails.
  const since = () => {
    const text = log();
    return text.length >= before ? text.slice(before) : text; // restarted past its size
  };
  const explain = (e) => {
    const state =
      hand.exitCode === null && hand.signalCode === null
        ? 'runs'
        : `ended (status ${hand.exitCode}, signal ${hand.signalCode}); its standard error:\n${handStarted.stderr}`;
    throw new Error(`${e.message}; the dock ${state}; the log since the second end:\n${since()}`);
  };
  // The count goes on from the first end (an end of its own at start counts as well): the retry
  // waits its delay, and the log names the same attempt twice.
  const retry = await until('the retry after the second end', () =>
    since().match(
      /O processo da página da janela main terminou de novo; nova tentativa em (\d+) s \(tentativa (\d+)\)/,
    ),
  ).catch(explain);
  assert.equal(retry[1], String(Math.min(60, 2 ** (Number(retry[2]) - 2))), 'the delay doubles from 1 s');
  await until('the reload after the delay', () =>
    since().includes(`Recarregando a página da janela main (tentativa ${retry[2]})`),
  ).catch(explain);
  assert.ok(Date.now() - secondKill >= Number(retry[1]) * 1000 - 100, 'not before the delay');
  await until('the pages back after the second end', () => backSince(count), 30000).catch(explain);
  assert.match(log(), /O processo da página da janela main terminou; recarregando/);
  assert.ok(!log().includes('a página fica vazia'));
  assert.equal(hand.exitCode, null);
  assert.ok(
    xWindows(dock.display).find((w) => w.role === 'main'),
    'main stays on screen',
  );
});
