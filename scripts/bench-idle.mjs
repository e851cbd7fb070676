// The dock's cost at rest: CPU time of its whole process tree (UI process, web processes and every
// child it starts, such as the window-list helper) while it is on screen, as % of one core, and the
// frames the window shows meanwhile (damage events of the X server, counted from outside by
// norvix_framecount): frames per second and the damaged area per frame. The pointer is still over
// the window's empty part, then (for the sample workspace and the bar alone) moving above the bar.
// The program is started as scripts/start starts it (no automation, our stand-ins first on PATH),
// with a fresh HOME. Run through scripts/bench-idle. Not a test: it prints figures and the targets
// they meet.
//   BENCH_SECONDS  length of each measurement (default 30)
//   BENCH_WARMUP   seconds between the window showing and the first measurement (default 10)
//   BENCH_ROUNDS   rounds over every workspace; the figures are the medians (default 1)
//   BENCH_ONLY     comma-separated workspaces to measure (default all): sample, bar, or a widget type
//   BENCH_MOVING   0 measures no moving pointer
//   BENCH_EXE      the executable measured (default build/bin/norvix-dock)
//   BENCH_BARE     another executable measured the same way, at the same time on a display of its
//                  own (another build, or the shell without the bar); ratios are printed against it
//   BENCH_SHOTS    a folder: keeps screenshots of the dock window and compares the two executables'
//                  (the closest pair per workspace). A build can differ from itself at icon edges
//                  from one start to the next (the build before the work on frames does, by up to
//                  50/255): BENCH_BARE set to the same executable as BENCH_EXE shows by how much
//   BENCH_CPU      "real" shows the programs this machine's CPU reading; by default (when a private
//                  mount namespace is allowed) they read a made-up /proc/stat of a machine otherwise
//                  idle, 2-14 % busy and changing every second, so that the widgets show the same
//                  changes whatever else runs here (on a busy machine the terminal would shift lines)
// Workspaces: the sample workspaces as a first start writes them ("sample", the first one active),
// the same workspaces holding no widgets ("bar", the bar alone: its window list, pointer watch and
// updates), and one per widget type, that widget alone on the bar.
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

const SECONDS = Number(process.env.BENCH_SECONDS || 30);
const WARMUP = Number(process.env.BENCH_WARMUP || 10);
const ROUNDS = Number(process.env.BENCH_ROUNDS || 1);
const MOVING = process.env.BENCH_MOVING !== '0';
const SHOTS = process.env.BENCH_SHOTS ? path.resolve(process.env.BENCH_SHOTS) : null;
const TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;
const TARGET_PROCESSES = 0.5;
const TARGET_TREE = 1;
// Changes a still sample workspace must show, in frames a second: the terminal's cursor (530 ms),
// the statistics figures (3 s, when they change) and the clock's minute.
const SAMPLE_FLOOR = 1000 / 530 + 1 / 3 + 1 / 60;
const WIDGET_TYPES = [
  'clock',
  'system-stats',
  'media-player',
  'pomodoro',
  'drop-zone',
  'weather',
  'github',
  'terminal',
  'ai-quota',
  'clipboard',
];
const FRAMECOUNT = path.join(binDir, 'norvix_framecount');

// The made-up /proc/stat: aggregate counters growing as on an 8-core machine 2-14 % busy, the share
// changing every second along a fixed sequence. Rewritten in place, so that a bind mount shows it.
function startIdleStat(file) {
  const counters = [1000000, 0, 500000, 50000000, 10000, 0, 1000, 0, 0, 0];
  let step = 0;
  const write = () => {
    const busy = 0.02 + 0.12 * ((Math.sin(step * 1.7) + 1) / 2);
    step++;
    const ticks = 800; // one second of 8 cores
    counters[0] += Math.round(ticks * busy * 0.7);
    counters[2] += Math.round(ticks * busy * 0.3);
    counters[3] += Math.round(ticks * (1 - busy));
    fs.writeFileSync(file, `cpu  ${counters.join(' ')}\n`);
  };
  write();
  const timer = setInterval(write, 1000);
  return () => clearInterval(timer);
}

// Whether a program can be started in a private mount namespace that shows `file` as /proc/stat.
function canFakeStat(file) {
  try {
    const out = execFileSync(
      'unshare',
      ['-m', '--', 'sh', '-c', `mount --bind "$0" /proc/stat && head -c 4 /proc/stat`, file],
      {
        stdio: ['ignore', 'pipe', 'ignore'],
      },
    );
    return out.toString() === 'cpu ';
  } catch {
    return false;
  }
}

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

// Frames of window `id` over `seconds`, counted by norvix_framecount while the promise runs.
function countFrames(display, id, seconds) {
  return new Promise((resolve, reject) => {
    const child = track(
      spawn(FRAMECOUNT, [id, String(seconds)], {
        env: { ...process.env, DISPLAY: display },
        stdio: ['ignore', 'pipe', 'pipe'],
      }),
    );
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (err += d));
    child.on('exit', (code) => {
      if (code === 0) resolve(JSON.parse(out));
      else reject(new Error(`norvix_framecount exited with ${code}: ${err}`));
    });
  });
}

async function measure(pid, display, window, seconds) {
  const before = treeTicks(pid);
  const [frames] = await Promise.all([countFrames(display, window, seconds), sleep(seconds * 1000)]);
  const after = treeTicks(pid);
  const pct = (key) => ((after[key] - before[key]) / TICKS / seconds) * 100;
  const ui = pct('ui');
  const web = pct('web');
  const tree = ui + web + pct('others');
  return {
    ui,
    web,
    processes: ui + web,
    tree,
    fps: frames.fps,
    // Share of the window a frame repaints, on average.
    area: frames.window_area ? frames.mean_area / frames.window_area : 0,
    // CPU time of the whole tree per frame, in ms.
    msPerFrame: frames.frames ? ((tree / 100) * 1000) / frames.fps : null,
    frameTimes: frames.times_ms,
  };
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
  const script = path.join(os.tmpdir(), `norvix-bench-moves-${process.pid}-${display.slice(1)}.txt`);
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const mover = track(spawn('xdotool', [script], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' }));
  return () => {
    if (mover.exitCode === null) mover.kill('SIGTERM');
    fs.rmSync(script, { force: true });
  };
}

// Writes the sample settings under `home` (through the command runner), then lets `change` edit
// the workspaces.
function seedSample(home, change) {
  execFileSync(path.join(binDir, 'norvix-dock-commands'), ['--no-setup'], {
    env: { ...process.env, HOME: home },
    input: '{"call":"load_config"}\n',
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  const file = path.join(home, 'Library', 'Application Support', 'norvix-dock', 'config.json');
  const config = JSON.parse(fs.readFileSync(file, 'utf8'));
  change(config.workspaces);
  fs.writeFileSync(file, JSON.stringify(config, null, 2));
}

// The workspaces measured: name → seed (null: as a first start writes them) and whether the
// pointer also moves.
function workspaces() {
  const all = { sample: { seed: null, moving: true } };
  all.bar = {
    seed: (home) =>
      seedSample(home, (list) => {
        for (const w of list) w.widgets = [];
      }),
    moving: true,
  };
  for (const type of WIDGET_TYPES) {
    all[type] = {
      seed: (home) =>
        seedSample(home, (list) => {
          for (const w of list) w.widgets = [];
          list[0].widgets = [{ id: `${type}-1`, widget_type: type, size: 'tile', title: type }];
        }),
      moving: false,
    };
  }
  const only = process.env.BENCH_ONLY?.split(',').map((s) => s.trim());
  if (!only) return all;
  for (const name of only) if (!all[name]) throw new Error(`no workspace ${name}: ${Object.keys(all).join(', ')}`);
  return Object.fromEntries(only.map((name) => [name, all[name]]));
}

// The stand-ins on PATH for an executable: those of its own build and tree when it has them.
function pathFor(exe) {
  const build = path.dirname(path.dirname(exe));
  const own = [path.join(build, 'platform-bin'), path.join(path.dirname(build), 'platform', 'bin')];
  return own.every((p) => fs.existsSync(p)) ? own : platformPath;
}

// Whether the bottom of the window (where the bar lies) shows more than one colour.
function barDrawn(display, [left, top], [width, height]) {
  const crop = `${width}x100+${left}+${top + height - 100}`;
  const out = execFileSync(
    'import',
    ['-window', 'root', '-crop', crop, '-format', '%[fx:standard_deviation]', 'info:'],
    {
      env: { ...process.env, DISPLAY: display },
    },
  );
  return Number(out.toString()) > 0.01;
}

// A display, tried again: on a busy machine Xvfb can miss its start-up time.
async function display() {
  for (let attempt = 1; ; attempt++) {
    try {
      return await startDisplay();
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}

// Screenshots of the window's area, from the root window so that the compositor's blend is in them.
async function shoot(display, [left, top], [width, height], file, count) {
  const files = [];
  for (let i = 0; i < count; i++) {
    const name = `${file}-${i}.png`;
    execFileSync('import', ['-window', 'root', '-crop', `${width}x${height}+${left}+${top}`, '+repage', name], {
      env: { ...process.env, DISPLAY: display },
    });
    files.push(name);
    await sleep(370); // out of step with the cursor (530 ms) and the seconds
  }
  return files;
}

let fakeStat = null;

async function run(exe, display, tmp, name, { seed, moving }, shotName) {
  const home = path.join(tmp, `home-${name}`);
  const runtime = path.join(tmp, `run-${name}`);
  fs.rmSync(home, { recursive: true, force: true });
  fs.mkdirSync(home, { recursive: true });
  fs.mkdirSync(runtime, { recursive: true, mode: 0o700 });
  if (seed) seed(home);
  const env = {
    PATH: [...pathFor(exe), process.env.PATH].join(':'),
    DISPLAY: display,
    HOME: home,
    TMPDIR: tmp,
    XDG_RUNTIME_DIR: runtime,
    LANG: 'C.UTF-8',
  };
  const x = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } });
  // With a made-up reading the program starts through unshare and sh, which both exec it: the
  // child's id is the program's.
  const [program, args] = fakeStat
    ? ['unshare', ['-m', '--', 'sh', '-c', 'mount --bind "$0" /proc/stat && exec "$1"', fakeStat, exe]]
    : [exe, []];
  const dock = track(spawn(program, args, { env, stdio: 'ignore' }));
  try {
    const main = await until(
      'the dock window on screen',
      () => xWindows(display).find((w) => w.role === 'main' && w.viewable),
      30000,
    );
    const info = xwininfo(display, main.id);
    const number = (key) => Number(info.match(new RegExp(`${key}:\\s+(-?\\d+)`))[1]);
    const origin = [number('Absolute upper-left X'), number('Absolute upper-left Y')];
    const size = [number('Width'), number('Height')];
    // The page takes long to show on a busy machine: the warm-up starts once the bar is drawn.
    await until('the bar drawn', () => barDrawn(display, origin, size), 180000);
    await sleep(WARMUP * 1000);

    // Still, over the window's empty part, where nothing reacts.
    x('mousemove', String(origin[0] + Math.round(size[0] / 2)), String(origin[1] + 60));
    await sleep(1000);
    const result = { still: await measure(dock.pid, display, main.id, SECONDS) };
    if (shotName) result.shots = await shoot(display, origin, size, shotName, 6);
    if (moving && MOVING) {
      const stop = movePointer(display, origin, size);
      await sleep(500);
      result.moving = await measure(dock.pid, display, main.id, SECONDS);
      stop();
    }
    return result;
  } finally {
    dock.kill('SIGTERM');
    await new Promise((r) => (dock.exitCode === null ? dock.once('exit', r) : r()));
  }
}

// Largest difference of one channel between two screenshots (0-255), from ImageMagick's compare.
function peakDifference(a, b) {
  try {
    execFileSync('compare', ['-metric', 'PAE', a, b, 'null:'], { stdio: ['ignore', 'ignore', 'pipe'] });
    return 0;
  } catch (e) {
    const m = /\(([\d.e-]+)\)/.exec(e.stderr?.toString() ?? '');
    if (!m) throw e;
    return Math.round(Number(m[1]) * 255);
  }
}

// The box of the pixels that differ by more than `limit` of 255 in some channel, or null.
function differingBox(a, b, limit = 4) {
  const raw = (file) => execFileSync('convert', [file, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 26 });
  const width = Number(execFileSync('identify', ['-format', '%w', a]).toString());
  const [pa, pb] = [raw(a), raw(b)];
  const box = [Infinity, Infinity, -1, -1];
  for (let i = 0; i < pa.length; i++) {
    if (Math.abs(pa[i] - pb[i]) <= limit) continue;
    const p = Math.floor(i / 3);
    const [px, py] = [p % width, Math.floor(p / width)];
    box[0] = Math.min(box[0], px);
    box[1] = Math.min(box[1], py);
    box[2] = Math.max(box[2], px);
    box[3] = Math.max(box[3], py);
  }
  return box[2] < 0 ? null : `${box[2] - box[0] + 1}x${box[3] - box[1] + 1}+${box[0]}+${box[1]}`;
}

// The closest pair of two series of shots (the live tiles change between shots).
function closest(shotsA, shotsB) {
  let best = null;
  for (const a of shotsA)
    for (const b of shotsB) {
      const peak = peakDifference(a, b);
      if (!best || peak < best.peak) best = { peak, a, b };
      if (peak === 0) break;
    }
  return { ...best, box: differingBox(best.a, best.b), a: path.basename(best.a), b: path.basename(best.b) };
}

const median = (values) => {
  const v = values.filter((x) => x !== null && x !== undefined).sort((a, b) => a - b);
  if (!v.length) return null;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const KEYS = ['ui', 'web', 'processes', 'tree', 'fps', 'area', 'msPerFrame'];
function medians(list) {
  return Object.fromEntries(KEYS.map((k) => [k, median(list.map((m) => m[k]))]));
}

async function main() {
  if (!fs.existsSync(FRAMECOUNT)) throw new Error(`${FRAMECOUNT} missing: build with the XDamage headers`);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'norvix-bench-idle-'));
  if (SHOTS) fs.mkdirSync(SHOTS, { recursive: true });
  const programs = { dock: process.env.BENCH_EXE || path.join(binDir, 'norvix-dock') };
  if (process.env.BENCH_BARE) programs.other = path.resolve(process.env.BENCH_BARE);
  let stopStat = () => undefined;
  if (process.env.BENCH_CPU !== 'real') {
    const file = path.join(tmp, 'stat');
    stopStat = startIdleStat(file);
    if (canFakeStat(file)) fakeStat = file;
    else {
      stopStat();
      console.error('no private mount namespace here: the programs read the real CPU figures');
    }
  }
  const displays = {};
  for (const p of Object.keys(programs)) displays[p] = await display();
  const spaces = workspaces();
  const results = {}; // workspace → program → phase → list of measurements
  const shots = {}; // workspace → program → files
  const loads = [];
  for (let round = 0; round < ROUNDS; round++) {
    for (const [name, space] of Object.entries(spaces)) {
      loads.push(Number(fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0]));
      // Both programs at the same time, each on its own display, so that they share the noise.
      const out = await Promise.all(
        Object.entries(programs).map(([p, exe]) =>
          run(
            exe,
            displays[p],
            tmp,
            `${name}-${p}`,
            space,
            SHOTS && round === 0 ? path.join(SHOTS, `${name}-${p}`) : null,
          ),
        ),
      );
      Object.keys(programs).forEach((p, i) => {
        results[name] ??= {};
        results[name][p] ??= { still: [], moving: [] };
        results[name][p].still.push(out[i].still);
        if (out[i].moving) results[name][p].moving.push(out[i].moving);
        if (out[i].shots) (shots[name] ??= {})[p] = out[i].shots;
      });
      const s = out[0].still;
      console.error(`round ${round + 1} ${name}: tree ${s.tree.toFixed(2)} %, ${s.fps.toFixed(2)} frames/s`);
    }
  }

  const table = {};
  for (const [name, byProgram] of Object.entries(results))
    for (const [p, phases] of Object.entries(byProgram))
      for (const phase of ['still', 'moving'])
        if (phases[phase].length) table[`${name}|${p}|${phase}`] = medians(phases[phase]);
  const report = {
    seconds: SECONDS,
    cpu_reading: fakeStat ? 'made up: an idle machine' : 'this machine',
    rounds: ROUNDS,
    programs,
    load_average_at_each_start: loads,
    medians: table,
    rounds_detail: results,
  };
  const raw = path.join(os.tmpdir(), `norvix-bench-idle-${process.pid}.json`);
  fs.writeFileSync(raw, JSON.stringify(report, null, 2));
  console.log(`raw figures: ${raw}`);
  console.log(`CPU reading shown to the programs: ${report.cpu_reading}`);
  console.log(
    `medians of ${ROUNDS} round(s) of ${SECONDS} s; load average at the starts ${Math.min(...loads)}–${Math.max(...loads)}`,
  );

  const f = (v, d = 2, w = 6) => (v === null || v === undefined ? '-' : v.toFixed(d)).padStart(w);
  console.log(
    `${'workspace, program, pointer'.padEnd(34)}     UI    web UI+web   tree  frames/s  area/frame  ms CPU/frame`,
  );
  for (const [key, m] of Object.entries(table)) {
    const [name, p, phase] = key.split('|');
    console.log(
      `${`${name}, ${p}, ${phase}`.padEnd(34)} ${f(m.ui)} ${f(m.web)} ${f(m.processes)} ${f(m.tree)} ${f(m.fps, 2, 9)} ${f(m.area * 100, 0, 10)} % ${f(m.msPerFrame, 1, 12)}`,
    );
  }
  if (programs.other) {
    console.log('ratios to the other program, pointer still (tree, frames/s, CPU per frame):');
    for (const name of Object.keys(results)) {
      const a = table[`${name}|dock|still`];
      const b = table[`${name}|other|still`];
      const r = (x, y) => (x !== null && y ? (x / y).toFixed(2) : '-');
      console.log(
        `  ${name.padEnd(14)} ${r(a.tree, b.tree).padStart(6)} ${r(a.fps, b.fps).padStart(6)} ${r(a.msPerFrame, b.msPerFrame).padStart(6)}`,
      );
    }
  }
  const verdict = (ok) => (ok ? 'meets' : 'MISSES');
  const bar = table['bar|dock|still'];
  if (bar)
    console.log(
      `bar alone, pointer still: UI+web ${bar.processes.toFixed(2)} % (target ≤ ${TARGET_PROCESSES}: ${verdict(bar.processes <= TARGET_PROCESSES)}), whole tree ${bar.tree.toFixed(2)} % (target ≤ ${TARGET_TREE}: ${verdict(bar.tree <= TARGET_TREE)})`,
    );
  const sample = table['sample|dock|still'];
  if (sample) {
    const limit = SAMPLE_FLOOR * 1.1;
    console.log(
      `sample workspace, pointer still: ${sample.fps.toFixed(2)} frames/s (floor ${SAMPLE_FLOOR.toFixed(2)}, target ≤ ${limit.toFixed(2)}: ${verdict(sample.fps <= limit)})`,
    );
    const other = table['sample|other|still'];
    if (other?.msPerFrame && sample.msPerFrame)
      console.log(
        `sample workspace, CPU per frame: ${sample.msPerFrame.toFixed(1)} ms, ${(sample.msPerFrame / other.msPerFrame).toFixed(2)}× the other program's (target ≤ 0.75: ${verdict(sample.msPerFrame / other.msPerFrame <= 0.75)})`,
      );
  }
  if (SHOTS && programs.other) {
    console.log(`screenshots in ${SHOTS}; closest pair per workspace (peak channel difference of 255, box over 4):`);
    for (const [name, byProgram] of Object.entries(shots)) {
      const d = closest(byProgram.dock, byProgram.other);
      console.log(`  ${name.padEnd(14)} peak ${d.peak}, differing box ${d.box ?? 'none'}  [${d.a} ${d.b}]`);
    }
  }
  stopStat();
  fs.rmSync(tmp, { recursive: true, force: true });
}

main()
  .catch((e) => {
    console.error(e);
    process.exitCode = 1;
  })
  .finally(stopAll);
