// The dock's cost at rest: CPU time of its whole process tree (UI process, web processes and every
// child it starts, such as the window-list helper) while it is on screen, with the pointer still and
// with the pointer moving over the screen above the bar, as % of one core. The program is started
// as scripts/start starts it (no automation, our stand-ins first on PATH), with a fresh HOME.
// Run through scripts/bench-idle. Not a test: it prints figures and the targets they meet.
//   BENCH_SECONDS  length of each measurement (default 60)
//   BENCH_WARMUP   seconds between the window showing and the first measurement (default 10)
//   BENCH_EXE      the executable measured (default build/bin/norvix-dock)
//   BENCH_BARE     another executable measured the same way beside it (the shell without the bar)
// The dock is measured twice: with the sample workspaces as a first start writes them, and with the
// same workspaces holding no widgets (the bar alone: its window list, pointer watch and updates).
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  binDir,
  childrenOf,
  platformPath,
  sleep,
  startDisplay,
  stopAll,
  track,
  until,
  xWindows,
  xwininfo,
} from '../tests/e2e/support.mjs';

const SECONDS = Number(process.env.BENCH_SECONDS || 60);
const WARMUP = Number(process.env.BENCH_WARMUP || 10);
const TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;
const TARGET_PROCESSES = 0.5;
const TARGET_TREE = 1;

// CPU ticks of one process: its own, and those of its children it has already waited for.
function ticksOf(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return { own: Number(f[11]) + Number(f[12]), reaped: Number(f[13]) + Number(f[14]) };
}

// Ticks of the tree under `pid`, split into the UI process, the web processes and the rest (the
// network process and every helper, live or already ended).
function treeTicks(pid) {
  const out = { ui: 0, web: 0, others: 0 };
  const queue = [{ pid, name: 'ui' }];
  for (let i = 0; i < queue.length; i++) {
    const { pid: p, name } = queue[i];
    let t;
    try {
      t = ticksOf(p);
    } catch {
      continue; // ended between the listing and the reading: its parent's reaped share holds it
    }
    if (p === pid) out.ui += t.own;
    else if (name.startsWith('WebKitWebProces')) out.web += t.own;
    else out.others += t.own;
    out.others += t.reaped;
    queue.push(...childrenOf(p));
  }
  return out;
}

async function measure(pid, seconds) {
  const before = treeTicks(pid);
  await sleep(seconds * 1000);
  const after = treeTicks(pid);
  const pct = (key) => ((after[key] - before[key]) / TICKS / seconds) * 100;
  const ui = pct('ui');
  const web = pct('web');
  return { ui, web, processes: ui + web, tree: ui + web + pct('others') };
}

// The pointer moving back and forth over the screen above the bar, 20 moves a second, from one
// xdotool process that reads its moves from a script.
function movePointer(display, [left, top], [width]) {
  const lines = [];
  const steps = SECONDS * 20 + 200;
  for (let i = 0; i < steps; i++) {
    const x = Math.round(left + width / 2 + (width / 2 - 40) * Math.sin(i / 23));
    const y = Math.round(Math.max(10, top - 250) + 400 * (0.5 + 0.5 * Math.sin(i / 7)));
    lines.push(`mousemove ${x} ${y}`, 'sleep 0.05');
  }
  const script = path.join(os.tmpdir(), `norvix-bench-moves-${process.pid}.txt`);
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const mover = track(spawn('xdotool', [script], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' }));
  return () => {
    if (mover.exitCode === null) mover.kill('SIGTERM');
    fs.rmSync(script, { force: true });
  };
}

// Writes the sample settings under `home` (through the command runner), with every workspace's
// widgets removed.
function seedWithoutWidgets(home) {
  execFileSync(path.join(binDir, 'norvix-dock-commands'), ['--no-setup'], {
    env: { ...process.env, HOME: home },
    input: '{"call":"load_config"}\n',
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  const file = path.join(home, 'Library', 'Application Support', 'norvix-dock', 'config.json');
  const config = JSON.parse(fs.readFileSync(file, 'utf8'));
  for (const workspace of config.workspaces) workspace.widgets = [];
  fs.writeFileSync(file, JSON.stringify(config, null, 2));
}

async function run(exe, display, tmp, name, seed) {
  const home = path.join(tmp, `home-${name}`);
  const runtime = path.join(tmp, `run-${name}`);
  fs.mkdirSync(home, { recursive: true });
  fs.mkdirSync(runtime, { recursive: true, mode: 0o700 });
  if (seed) seed(home);
  const env = {
    PATH: [...platformPath, process.env.PATH].join(':'),
    DISPLAY: display,
    HOME: home,
    TMPDIR: tmp,
    XDG_RUNTIME_DIR: runtime,
    LANG: 'C.UTF-8',
  };
  const x = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } });
  const dock = track(spawn(exe, [], { env, stdio: 'ignore' }));
  const main = await until(
    'the dock window on screen',
    () => xWindows(display).find((w) => w.role === 'main' && w.viewable),
    30000,
  );
  await sleep(WARMUP * 1000);
  const info = xwininfo(display, main.id);
  const number = (key) => Number(info.match(new RegExp(`${key}:\\s+(-?\\d+)`))[1]);
  const origin = [number('Absolute upper-left X'), number('Absolute upper-left Y')];
  const size = [number('Width'), number('Height')];

  // Still, over the window's empty part, where nothing reacts.
  x('mousemove', String(origin[0] + Math.round(size[0] / 2)), String(origin[1] + 60));
  await sleep(1000);
  const still = await measure(dock.pid, SECONDS);
  const stop = movePointer(display, origin, size);
  await sleep(500);
  const moving = await measure(dock.pid, SECONDS);
  stop();
  const helpers = new Set();
  for (const c of childrenOf(dock.pid)) helpers.add(c.name);
  dock.kill('SIGTERM');
  await new Promise((r) => (dock.exitCode === null ? dock.once('exit', r) : r()));
  return { exe, still, moving, children_at_end: [...helpers] };
}

async function main() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'norvix-bench-idle-'));
  const display = await startDisplay();
  const exe = process.env.BENCH_EXE || path.join(binDir, 'norvix-dock');
  const runs = { dock: [exe], 'bar alone': [exe, seedWithoutWidgets] };
  if (process.env.BENCH_BARE) runs.bare = [process.env.BENCH_BARE];
  const results = {};
  for (const [name, [program, seed]] of Object.entries(runs))
    results[name] = await run(program, display, tmp, name.replace(' ', '-'), seed);
  const report = { seconds: SECONDS, load_average: fs.readFileSync('/proc/loadavg', 'utf8').trim(), results };
  console.log(JSON.stringify(report, null, 2));
  const f = (v) => v.toFixed(2).padStart(6);
  console.log(`${'% of one core'.padEnd(26)}     UI    web UI+web   tree`);
  for (const [name, r] of Object.entries(results)) {
    for (const phase of ['still', 'moving']) {
      const m = r[phase];
      console.log(`${`${name}, pointer ${phase}`.padEnd(26)} ${f(m.ui)} ${f(m.web)} ${f(m.processes)} ${f(m.tree)}`);
    }
  }
  const verdict = (ok) => (ok ? 'meets' : 'MISSES');
  for (const name of ['dock', 'bar alone']) {
    const d = results[name].still;
    console.log(
      `${name}, pointer still: UI+web ${d.processes.toFixed(2)} % (target ≤ ${TARGET_PROCESSES}: ${verdict(d.processes <= TARGET_PROCESSES)}), whole tree ${d.tree.toFixed(2)} % (target ≤ ${TARGET_TREE}: ${verdict(d.tree <= TARGET_TREE)})`,
    );
  }
  fs.rmSync(tmp, { recursive: true, force: true });
}

main()
  .catch((e) => {
    console.error(e);
    process.exitCode = 1;
  })
  .finally(stopAll);
