// How the dock's clip views hold up under big libraries: the real executable under a private Xvfb +
// xcompmgr, a fresh HOME for each start, the bar holding one clipboard widget. For each library:
//   bar paint     the main window mapping → its first pixel that is not fully transparent (the bar),
//                 both seen from outside by norvix_xprobe (X server, wall clock)
//   quick paste   Ctrl+Alt+V typed by xdotool → the list's first option in the page and the frame
//                 after it rendered (requestAnimationFrame, then the next task)
//   search        "#" typed into quick paste's search field → the filtered list's first row (which
//                 holds "#") rendered, as above; every library has clips with "#" and a first clip
//                 without, so the keystroke changes what is on screen
//   popover       a real X click on the clipboard widget → the popover's first row rendered
//   library rows  Ctrl+Alt+L → the library window mapped (X) and its timeline's first row rendered
//                 in a visible page, whichever comes later
//   web RSS       Rss of the web processes (smaps_rollup), after the steps above and 1 s of rest
//   dock RSS      Rss of the dock's own process then (no target)
// and, for the pictures (each start of its own):
//   first picture quick paste's preview of its selected screenshot drawn, timed from Ctrl+Alt+V, opened
//                 as soon as the dock's page is ready (the library window's page still loading), and
//                 again later, once both pages have settled
//   saves         dock RSS after the 5th and the 30th of 30 saves of a one-picture library, each with
//                 a new 2 MiB picture, sent from the dock's page
//   big save      a change to 50 × 2 MB previews (≈ 100 MB) saved from the dock's page, from the call
//                 to its reply, beside its floor: the same file copied and flushed (cp, then fsync)
//   captures      dock and web RSS after 150 captures of a new 1.5 MB screenshot on the X clipboard
//                 through the library window's "+ Capturar Print" (the history keeps 50), and after a
//                 fresh start with the library file that remains
// Every step is timed from the first key (not a modifier) or button press the page received (the
// event's time stamp); the library window's from its shortcut as the dock window's page received
// it (the page that handles it), on the wall clock, on which the pages report
// performance.timeOrigin + performance.now(). Before each step the pages settle: every command
// answered (the command trace) and 300 ms without a task over 50 ms. Starts go round the
// libraries (and the executables) in turn, BENCH_RUNS times; each figure is the median of the
// runs and a ratio to the default library of the same executable in the same run.
// Run through scripts/bench-views. Not a test: it prints figures and the targets they meet.
//   BENCH_RUNS       starts per library and executable (default 5)
//   BENCH_EXE        the executable measured (default build/bin/norvix-dock)
//   BENCH_BARE       another executable measured the same way in the same run (e.g. a baseline)
//   BENCH_LIBRARIES  comma-separated subset of: default, clips-10000, clips-50000, collections-1000,
//                    text-5mb, image-20mb, previews-50x2mb; "none" for none
//   BENCH_PICTURES   comma-separated subset of: thumbnails, saves, big-save, captures; "none" for none
//   BENCH_PICTURE_RUNS starts per picture measure and executable (default 3)
//   BENCH_CAPTURES   captures in the captures measure (default 150)
//   BENCH_STEP_LIMIT seconds one step may take before the start is abandoned (default 180)
// The generated libraries are kept in build/bench-views/ and reused while their recipe holds.
import { execFileSync, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {
  binDir,
  childrenOf,
  freePort,
  offerImageOnClipboard,
  platformPath,
  root,
  sleep,
  startDisplay,
  stopAll,
  track,
  until,
  WebDriver,
  xwininfo,
} from '../tests/e2e/support.mjs';

const RUNS = Number(process.env.BENCH_RUNS || 5);
const PICTURE_RUNS = Number(process.env.BENCH_PICTURE_RUNS || 3);
const CAPTURES = Number(process.env.BENCH_CAPTURES || 150);
const STEP_LIMIT = Number(process.env.BENCH_STEP_LIMIT || 180) * 1000;
const RECIPE = 'v1';
const TOOLTIP = 'Clipboard Inteligente, OCR & Inline Shortcuts (Ctrl+Alt+V p/ Quick Paste)';
const MiB = 1024 * 1024;
const VERBOSE = !!process.env.BENCH_VERBOSE;
const step = (what) => VERBOSE && console.error(`  ${new Date().toISOString().slice(11, 23)} ${what}`);

// Rows of each list, as the views mark them (the list element's own role or label, then its rows).
const QUICK_PASTE_ROW = '[role=listbox] [role=option]';
const POPOVER_ROW = '[aria-label="Itens do clipboard"] :is(li, [role=option], [role=listitem], [data-index])';
const TIMELINE_ROW = 'section[aria-label="Timeline"] :is(li, [role=option], [role=listitem], [data-index])';

// ---------------------------------------------------------------- libraries

const table = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(buf) {
  let c = -1;
  for (let i = 0; i < buf.length; i++) c = table[(c ^ buf[i]) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function pngChunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// A real RGB PNG of width × height of about `bytes`: rows of noise (as a photo in a screenshot)
// spread among flat bands (as window chrome), so that its size is chosen while it stays a picture.
function screenshotPng(width, height, bytes) {
  const stride = width * 3 + 1;
  const noisy = Math.min(height, Math.round(bytes / (width * 3)));
  const raw = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const row = raw.subarray(y * stride + 1, (y + 1) * stride);
    if (Math.floor(((y + 1) * noisy) / height) > Math.floor((y * noisy) / height)) crypto.randomFillSync(row);
    else row.fill(0x30 + ((y >> 5) & 0x3f));
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', zlib.deflateSync(raw, { level: 1 })),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

// The records as the program writes them: every key, absent ones as null.
function clip(fields) {
  return {
    id: fields.id,
    content: fields.content,
    clip_type: fields.clip_type ?? 'text',
    pinned: fields.pinned ?? false,
    timestamp: fields.timestamp ?? '09:30',
    is_sensitive: fields.is_sensitive ?? false,
    image_preview: fields.image_preview ?? null,
    windows_path: fields.windows_path ?? null,
    wsl_path: fields.wsl_path ?? null,
    dimensions: fields.dimensions ?? null,
    ocr_text: fields.ocr_text ?? null,
    shortcut: fields.shortcut ?? null,
    collection_id: fields.collection_id ?? null,
  };
}

const settings = JSON.parse(fs.readFileSync(path.join(root, 'cmake/implementation-settings.json'), 'utf8'));
const SAMPLE_COLLECTIONS = [
  { id: 'wsl', name: 'Comandos WSL & Dev', color: '#06B6D4' },
  { id: 'templates', name: 'Respostas & Templates', color: '#F59E0B' },
  { id: 'prompts', name: 'Prompts de IA', color: '#A855F7' },
];
const sampleClips = () => [
  clip({
    id: 'clip-default-1',
    content: `Olá! Seja muito bem-vindo ao Norvix Dock. Acesse: ${settings.REPOSITORY_PAGE_URL}`,
    pinned: true,
    timestamp: 'Fixo',
    shortcut: ';welcome',
    collection_id: 'templates',
  }),
  clip({
    id: 'clip-default-2',
    content: 'npm run build:desktop',
    clip_type: 'code',
    timestamp: 'Recente',
    shortcut: ';build',
    collection_id: 'wsl',
  }),
  clip({ id: 'clip-default-3', content: '#06B6D4', clip_type: 'color', timestamp: 'Recente', shortcut: ';cyan' }),
];

const WORDS = (
  'relatório reunião cliente projeto entrega revisão código servidor deploy ajuste contrato proposta ' +
  'orçamento equipe sprint tarefa correção página usuário conta acesso senha backup banco consulta ' +
  'resposta obrigado atenciosamente prazo amanhã hoje semana próxima versão teste build pacote imagem'
).split(' ');

// A deterministic stream of numbers, so that every run measures the same library.
function random(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 4294967296;
  };
}

function sentence(rnd, words) {
  const out = [];
  for (let i = 0; i < words; i++) out.push(WORDS[Math.floor(rnd() * WORDS.length)]);
  const text = out.join(' ');
  return text[0].toUpperCase() + text.slice(1) + '.';
}

const clock = (i) => `${String(8 + (i % 12)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}`;

// `count` clips, all kept: half pinned, the others snippets with a shortcut but the newest 50. Every
// hundredth is a colour (the only texts with "#"); some code, links, secrets and folders.
function manyClips(count) {
  const rnd = random(25);
  const clips = [];
  const base = 1765000000000;
  for (let i = 0; i < count; i++) {
    const fields = { id: `clip-${base + i}`, timestamp: clock(i), pinned: i < count / 2 };
    if (i >= count / 2 && i < count - 50) fields.shortcut = `;s${i}`;
    if (i % 100 === 99) {
      fields.content = `#${(i * 2654435761).toString(16).slice(-6).padStart(6, '0')}`;
      fields.clip_type = 'color';
    } else if (i % 10 === 3) {
      fields.content = `git commit -m "${sentence(rnd, 4)}" && npm run build -- --mode=${i}`;
      fields.clip_type = 'code';
    } else if (i % 10 === 7) {
      fields.content = `https://intranet.example.com/projetos/${i}/documentos?pagina=${i % 37}`;
      fields.clip_type = 'link';
    } else if (i % 250 === 11) {
      fields.content = `ghp_${crypto.createHash('sha1').update(String(i)).digest('hex').slice(0, 36)}`;
      fields.is_sensitive = true;
    } else {
      fields.content = Array.from({ length: 1 + Math.floor(rnd() * 4) }, () =>
        sentence(rnd, 5 + Math.floor(rnd() * 20)),
      ).join(rnd() < 0.3 ? '\n' : ' ');
    }
    if (i % 7 === 0) fields.collection_id = SAMPLE_COLLECTIONS[i % 3].id;
    clips.push(clip(fields));
  }
  return { clips, collections: SAMPLE_COLLECTIONS };
}

// The sample clips in 1,000 collections (named as users name folders), a tenth of them with a clip.
function thousandCollections() {
  const rnd = random(1000);
  const colors = ['#06B6D4', '#F59E0B', '#A855F7', '#22C55E', '#EF4444', '#3B82F6'];
  const collections = [];
  const clips = sampleClips();
  for (let n = 0; n < 1000; n++) {
    const id = `col-${1765000000000 + n}`;
    collections.push({ id, name: `${sentence(rnd, 2).slice(0, -1)} ${n + 1}`, color: colors[n % colors.length] });
    if (n % 10 === 0)
      clips.push(clip({ id: `clip-${1765000100000 + n}`, content: sentence(rnd, 8), pinned: true, collection_id: id }));
  }
  return { clips, collections };
}

// One pinned text of 5 MiB (a long log, without "#"), above the sample clips.
function bigText() {
  const rnd = random(5);
  const lines = [];
  let size = 0;
  for (let n = 1; size < 5 * MiB; n++) {
    const line = `${String(n).padStart(7, '0')} [info] ${sentence(rnd, 6 + Math.floor(rnd() * 12))}`;
    lines.push(line);
    size += Buffer.byteLength(line) + 1;
  }
  let content = lines.join('\n');
  while (Buffer.byteLength(content) > 5 * MiB) content = content.slice(0, -1);
  const big = clip({ id: 'clip-1765000000001', content, pinned: true, timestamp: '10:15' });
  return { clips: [big, ...sampleClips()], collections: SAMPLE_COLLECTIONS };
}

function imageClip(n, png, width, height) {
  const file = `/tmp/norvix-clips/clip-${1765000000000 + n}.png`;
  return clip({
    id: `clip-img-${1765000000000 + n}`,
    content: file,
    clip_type: 'image',
    timestamp: clock(n),
    image_preview: `data:image/png;base64,${png.toString('base64')}`,
    windows_path: file,
    wsl_path: file,
    dimensions: `${width}x${height}`,
  });
}

// Screenshots as "+ Print" stores them, after the sample clips (they are history, not kept clips):
// one 3840×2160 capture whose preview is a 20 MiB data address, or 50 of 1920×1080 of 2 MiB each.
function screenshots(count, width, height, urlBytes) {
  const clips = [];
  for (let n = 0; n < count; n++)
    clips.push(imageClip(n, screenshotPng(width, height, (urlBytes * 3) / 4), width, height));
  return { clips: [...sampleClips(), ...clips.reverse()], collections: SAMPLE_COLLECTIONS };
}

const LIBRARIES = {
  default: { label: 'default library', make: null },
  'clips-10000': { label: '10,000 clips (5,000 pinned)', make: () => manyClips(10000) },
  'clips-50000': { label: '50,000 clips (25,000 pinned)', make: () => manyClips(50000) },
  'collections-1000': { label: '1,000 collections', make: thousandCollections },
  'text-5mb': { label: 'one pinned 5 MB text', make: bigText },
  'image-20mb': {
    label: 'one 20 MB image preview',
    make: () => screenshots(1, 3840, 2160, 20 * MiB),
  },
  'previews-50x2mb': {
    label: '50 clips with 2 MB previews',
    make: () => screenshots(50, 1920, 1080, 2 * MiB),
  },
  // For the pictures' measures only: 50 screenshots as the newest clips, and one picture alone.
  'screenshots-50x1.5mb': {
    label: '50 screenshots of 1.5 MB first',
    pictures: true,
    make: () => ({
      clips: Array.from({ length: 50 }, (_, n) => imageClip(n, screenshotPng(1920, 1080, 1.5e6), 1920, 1080)).reverse(),
      collections: SAMPLE_COLLECTIONS,
    }),
  },
  'one-picture-2mb': {
    label: 'one 2 MiB picture',
    pictures: true,
    make: () => ({ clips: [imageClip(0, screenshotPng(1920, 1080, 2 * MiB), 1920, 1080)], collections: [] }),
  },
};

// Writes each library once (build/bench-views/<name>-<recipe>.json) and checks that the record
// layer reads it whole: the command runner must answer every clip, not the sample library.
function prepareLibraries(names) {
  const dir = path.join(path.dirname(binDir), 'bench-views');
  fs.mkdirSync(dir, { recursive: true });
  const files = {};
  for (const name of names) {
    const { make } = LIBRARIES[name];
    if (!make) continue;
    const file = path.join(dir, `${name}-${RECIPE}.json`);
    if (!fs.existsSync(file)) {
      const started = Date.now();
      const library = make();
      fs.writeFileSync(`${file}.tmp`, JSON.stringify(library, null, 2));
      const home = fs.mkdtempSync(path.join(os.tmpdir(), 'norvix-bench-check-'));
      const data = path.join(home, 'Library', 'Application Support', 'norvix-dock');
      fs.mkdirSync(data, { recursive: true });
      fs.copyFileSync(`${file}.tmp`, path.join(data, 'clipboard_library.json'));
      const reply = execFileSync(path.join(binDir, 'norvix-dock-commands'), ['--no-setup'], {
        env: { ...process.env, HOME: home },
        input: '{"call":"load_clipboard_library"}\n',
        maxBuffer: 1024 * MiB,
      }).toString();
      fs.rmSync(home, { recursive: true, force: true });
      const read = JSON.parse(reply.split('\n').find(Boolean));
      const clips = read.reply?.clips;
      if (!Array.isArray(clips) || clips.length !== library.clips.length)
        throw new Error(`the record layer does not read the generated library ${name}`);
      fs.renameSync(`${file}.tmp`, file);
      console.error(
        `generated ${name} (${(fs.statSync(file).size / MiB).toFixed(1)} MiB) in ${Date.now() - started} ms`,
      );
    }
    files[name] = file;
  }
  return files;
}

// The sample settings as a first start writes them, with one clipboard widget as the bar's only
// widget (the other widgets repaint on their own and would only add noise).
function prepareConfig(tmp) {
  const home = path.join(tmp, 'config-home');
  fs.mkdirSync(home, { recursive: true });
  execFileSync(path.join(binDir, 'norvix-dock-commands'), ['--no-setup'], {
    env: { ...process.env, HOME: home },
    input: '{"call":"load_config"}\n',
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  const file = path.join(home, 'Library', 'Application Support', 'norvix-dock', 'config.json');
  const config = JSON.parse(fs.readFileSync(file, 'utf8'));
  config.workspaces.forEach((workspace, i) => {
    workspace.widgets =
      i === 0 ? [{ id: 'clip-bench', widget_type: 'clipboard', size: 'tile', title: 'Clipboard' }] : [];
  });
  return JSON.stringify(config, null, 2);
}

// ---------------------------------------------------------------- one start

// WebDriver calls wait for a busy page: give them the step's whole limit.
class PatientDriver extends WebDriver {
  async request(method, url, body) {
    const res = await fetch(this.base + url, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(STEP_LIMIT + 10000),
    });
    const data = await res.json();
    if (!res.ok) throw new Error(`${method} ${url}: ${data.value?.error} ${data.value?.message}`);
    return data.value;
  }
}

function traceLines(file) {
  if (!fs.existsSync(file)) return [];
  return fs
    .readFileSync(file, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => line.split(' '));
}

// Every command the page sent has its reply.
function answered(trace) {
  let open = 0;
  for (const [, kind] of traceLines(trace)) {
    if (kind === 'call') open++;
    else if (kind === 'reply') open--;
  }
  return open <= 0;
}

function processRss(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(rollup.match(/^Rss:\s+(\d+) kB/m)?.[1] || 0) / 1024;
  } catch {
    return null;
  }
}

function webRss(pid) {
  const pids = [pid];
  let mib = 0;
  for (let i = 0; i < pids.length; i++) {
    for (const c of childrenOf(pids[i])) {
      pids.push(c.pid);
      if (c.name.startsWith('WebKitWebProces')) mib += processRss(c.pid) ?? 0;
    }
  }
  return mib;
}

const SETTLE = `const done = arguments[arguments.length - 1];
  const [quiet, limit] = arguments;
  const start = performance.now();
  let last = start;
  let calm = start;
  const tick = () => {
    const t = performance.now();
    if (t - last > 50) calm = t;
    last = t;
    if (t - calm >= quiet) return done(true);
    if (t - start > limit) return done(false);
    setTimeout(tick, 10);
  };
  setTimeout(tick, 10);`;

// Defines recordInput(name, types): records in window.__bench[name + '_input'] when the page
// receives its next event of `types` that is not a modifier's key (a chord is typed when its last
// key goes down), then stops listening; it answers a function that stops it earlier. The event's
// time stamp comes from the input the engine received; now and then a key's lands tens of
// milliseconds after the page's listener ran (after the input event that the key caused), which
// made whole starts' steps short or negative, so the listener's own time bounds it.
const RECORD_INPUT = `const recordInput = (name, types) => {
    window.__bench = window.__bench || {};
    delete window.__bench[name + '_input'];
    const stop = () => types.forEach((type) => window.removeEventListener(type, input, true));
    const input = (e) => {
      if (e.type === 'keydown' && ['Control', 'Alt', 'AltGraph', 'Shift', 'Meta'].includes(e.key)) return;
      window.__bench[name + '_input'] = performance.timeOrigin + Math.min(e.timeStamp, performance.now());
      stop();
    };
    types.forEach((type) => window.addEventListener(type, input, true));
    return stop;
  };`;

// Records in window.__bench[name] the wall-clock time of the first frame after the element of
// `selector` is there (holding `text`, when given; in a visible page, when `visible`), checked at
// every change of the DOM and of the page's visibility from now on; and in
// window.__bench[name + '_input'] when the page received the first key (not a modifier) or button
// press after that (the event's own time stamp), so that a step is timed from the input the page
// saw rather than from when xdotool returned.
const WATCH = `const [name, selector, text, visible] = arguments;
  ${RECORD_INPUT}
  const ready = () => {
    if (visible && document.hidden) return false;
    const el = document.querySelector(selector);
    return !!el && (!text || el.textContent.includes(text));
  };
  window.__bench = window.__bench || {};
  delete window.__bench[name];
  const stopInput = recordInput(name, ['keydown', 'mousedown']);
  let seen = false;
  const check = () => {
    if (seen || !ready()) return;
    seen = true;
    observer.disconnect();
    document.removeEventListener('visibilitychange', check);
    stopInput();
    requestAnimationFrame(() => setTimeout(() => { window.__bench[name] = performance.timeOrigin + performance.now(); }));
  };
  const observer = new MutationObserver(check);
  observer.observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  document.addEventListener('visibilitychange', check);
  check();`;

// Records in window.__bench[name + '_input'] when the page receives its next key (see RECORD_INPUT).
const KEY = `const [name] = arguments;
  ${RECORD_INPUT}
  recordInput(name, ['keydown']);`;

// One start of `exe` with `libraryFile` (or the default library) in a fresh HOME, driven over
// WebDriver; `beforeStart` runs just before the executable does. Answers the helpers each
// measurement uses; `stop` ends the start.
async function launch(exe, display, tmp, config, libraryFile, n, beforeStart = () => undefined) {
  const home = path.join(tmp, `home-${n}`);
  const runtime = path.join(tmp, `run-${n}`);
  const data = path.join(home, 'Library', 'Application Support', 'norvix-dock');
  fs.mkdirSync(data, { recursive: true, mode: 0o700 });
  fs.mkdirSync(runtime, { recursive: true, mode: 0o700 });
  fs.writeFileSync(path.join(data, 'config.json'), config, { mode: 0o600 });
  if (libraryFile) fs.copyFileSync(libraryFile, path.join(data, 'clipboard_library.json'));
  const trace = path.join(tmp, `trace-${n}.log`);
  const inspector = await freePort();
  const env = {
    PATH: [...platformPath, process.env.PATH].join(':'),
    DISPLAY: display,
    HOME: home,
    TMPDIR: tmp,
    XDG_RUNTIME_DIR: runtime,
    LANG: 'C.UTF-8',
    NORVIX_IPC_TRACE: trace,
    WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}`,
  };
  const xenv = { ...process.env, DISPLAY: display };
  const x = (...args) => execFileSync('xdotool', args, { env: xenv });
  const probe = (mode, role) => {
    const child = track(
      spawn(path.join(binDir, 'norvix_xprobe'), [mode, role, String(STEP_LIMIT / 1000)], {
        env: xenv,
        stdio: ['ignore', 'pipe', 'ignore'],
      }),
    );
    const seen = {};
    child.stdout.on('data', (d) => {
      for (const [, what, ms] of d.toString().matchAll(/(\w+) ([\d.]+)/g)) seen[what] = Number(ms);
    });
    child.done = new Promise((r) => child.on('exit', r));
    return { child, seen };
  };
  const waitFor = (what, probe, ms) => {
    step(what);
    return until(what, probe, ms);
  };
  const others = [];
  await beforeStart({ probe, others });
  const dock = track(spawn(exe, ['--automation'], { env, stdio: 'ignore' }));
  // Each start's own driver goes with it, so that later starts do not run beside the earlier ones'.
  let driver = null;
  const stop = async () => {
    for (const c of [...others, dock, driver]) if (c && c.exitCode === null && c.signalCode === null) c.kill('SIGTERM');
    await Promise.race([new Promise((r) => (dock.exitCode === null ? dock.once('exit', r) : r())), sleep(5000)]);
    fs.rmSync(home, { recursive: true, force: true });
  };
  const ctx = { dock, home, data, env, xenv, x, probe, waitFor, trace, stop };
  ctx.driver = async () => {
    const driverPort = await freePort();
    driver = track(
      spawn('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${inspector}`], { env, stdio: 'ignore' }),
    );
    const wd = new PatientDriver(driverPort);
    await waitFor('WebKitWebDriver', async () => (await fetch(`${wd.base}/status`)).ok, 10000);
    const session = await wd.request('POST', '/session', { capabilities: { alwaysMatch: {} } });
    wd.session = `/session/${session.sessionId}`;
    await wd.request('POST', `${wd.session}/timeouts`, { script: STEP_LIMIT });
    const main = await wd.handleFor('main');
    const library = await wd.handleFor('clipboard-library');
    const on = async (handle, script, ...args) => {
      await wd.switchTo(handle);
      return wd.run(script, ...args);
    };
    const settle = async (handle) => {
      step(`settle ${handle === main ? 'main' : 'library'}`);
      await waitFor('every command answered', () => answered(trace), STEP_LIMIT);
      await wd.switchTo(handle);
      // A hidden page's timers are throttled: there, a script that runs at all says the page is free.
      if (!(await wd.run('return document.hidden'))) await wd.runAsync(SETTLE, 300, STEP_LIMIT);
    };
    const watch = (handle, name, selector, text = '', visible = false) =>
      on(handle, WATCH, name, selector, text, visible);
    const mark = (handle, name) =>
      until(name, () => on(handle, 'return window.__bench && window.__bench[arguments[0]]', name), STEP_LIMIT);
    // From the input the page received, or from `t` (when xdotool returned) when it received none.
    const since = async (handle, name, t) => {
      const shown = await mark(handle, name);
      const input = await on(handle, 'return window.__bench[arguments[0] + "_input"] || null', name);
      return shown - (input ?? t);
    };
    const winId = (role) =>
      execFileSync(path.join(binDir, 'norvix_xprobe'), ['list'], { env: xenv })
        .toString()
        .split('\n')
        .map((l) => l.split('\t'))
        .find((f) => f[3] === role)[0];
    const keysToMain = (...keys) => {
      x('windowfocus', '--sync', String(Number(winId('main'))));
      x('key', '--clearmodifiers', ...keys);
      return Date.now();
    };
    // The bar with its clipboard widget: the dock's page is ready.
    const widgetShown = () =>
      waitFor(
        'the clipboard widget',
        () => on(main, 'return !!document.querySelector(arguments[0])', `button[aria-label="${TOOLTIP}"]`),
        STEP_LIMIT,
      );
    // The library page loaded (hidden) with its clips.
    const libraryShown = () =>
      waitFor(
        'the library page with its clips',
        () =>
          on(library, 'const m = /(\\d+) itens salvos/.exec(document.body.textContent); return !!m && m[1] !== "0"'),
        STEP_LIMIT,
      );
    Object.assign(ctx, {
      wd,
      main,
      library,
      on,
      settle,
      watch,
      mark,
      since,
      winId,
      keysToMain,
      widgetShown,
      libraryShown,
    });
    return ctx;
  };
  return ctx;
}

async function startOnce(exe, display, tmp, config, libraryFile, n) {
  const result = {};
  let painting = null;
  const start = await launch(exe, display, tmp, config, libraryFile, n, ({ probe, others }) => {
    painting = probe('firstpaint', 'main');
    others.push(painting.child);
  });
  const { dock, probe, x, waitFor } = start;
  try {
    step('first paint');
    result.bar_paint = Infinity;
    await painting.child.done;
    if (!painting.seen.painted) throw new Error('the bar was not painted');
    result.bar_paint = painting.seen.painted - painting.seen.mapped;

    const { main, library, on, settle, watch, mark, since, winId, keysToMain, wd } = await start.driver();
    // The dock as the user finds it: the bar with its widget, the library page loaded (hidden).
    await start.widgetShown();
    await start.libraryShown();
    await settle(library);
    await settle(main);
    result.web_rss_at_rest = webRss(dock.pid);

    // Quick paste, then one keystroke in its search field.
    await watch(main, 'quick_paste', QUICK_PASTE_ROW);
    let t = keysToMain('ctrl+alt+v');
    result.quick_paste = Infinity;
    result.quick_paste = await since(main, 'quick_paste', t);
    await settle(main);
    await waitFor('the search field to take the keys', () =>
      on(main, 'return document.activeElement && document.activeElement.getAttribute("role") === "combobox"'),
    );
    await watch(main, 'search', QUICK_PASTE_ROW, '#');
    x('type', '--delay', '0', '#');
    t = Date.now();
    result.search = Infinity;
    result.search = await since(main, 'search', t);
    await settle(main);
    keysToMain('Escape');
    await waitFor(
      'quick paste to close',
      async () => !(await on(main, 'return !!document.querySelector("[role=listbox]")')),
    );
    await settle(main);

    // The widget's popover, opened by a real click.
    const [ox, oy] = (() => {
      const info = xwininfo(display, winId('main'));
      return [
        Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]),
        Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]),
      ];
    })();
    const rect = await on(
      main,
      'const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];',
      `button[aria-label="${TOOLTIP}"]`,
    );
    await wd.runAsync(
      `const done = arguments[arguments.length - 1];
       window.__NORVIX_IPC__.invoke('set_ignore_cursor_events', { ignore: false }).then(done, done);`,
    );
    x('mousemove', String(Math.round(ox + rect[0])), String(Math.round(oy + rect[1])));
    await waitFor('the pointer over the widget', () =>
      on(main, 'return document.querySelector(arguments[0]).matches(":hover")', `button[aria-label="${TOOLTIP}"]`),
    );
    await watch(main, 'popover', POPOVER_ROW);
    x('click', '1');
    t = Date.now();
    result.popover = Infinity;
    result.popover = await since(main, 'popover', t);
    await settle(main);
    keysToMain('Escape');
    await waitFor(
      'the popover to close',
      async () => !(await on(main, 'return !!document.querySelector(\'[aria-label="Clipboard Inteligente"]\')')),
    );
    await settle(main);

    // The library window.
    await watch(library, 'library', TIMELINE_ROW, '', true);
    await on(main, KEY, 'library');
    const mapping = probe('mapped', 'clipboard-library');
    await sleep(100); // the probe is looking before the key
    t = keysToMain('ctrl+alt+l');
    result.library_rows = Infinity;
    const rows = await mark(library, 'library');
    await mapping.child.done;
    const key = await on(main, 'return window.__bench.library_input || null');
    result.library_rows = Math.max(rows, mapping.seen.mapped ?? Infinity) - (key ?? t);
    await settle(library);
    await wd.runAsync(
      `const done = arguments[arguments.length - 1];
       window.__NORVIX_IPC__.invoke('close_clipboard_library_window', {}).then(done, done);`,
    );
    await settle(library);
    await settle(main);
    await sleep(1000);
    result.web_rss = webRss(dock.pid);
    result.dock_rss = processRss(dock.pid);
  } catch (e) {
    result.error = e.message;
  } finally {
    await start.stop();
  }
  return result;
}

// ---------------------------------------------------------------- pictures

// A PNG data URL of a new screenshot of about `bytes` (each call's noise is its own).
const screenshotUrl = (bytes) => `data:image/png;base64,${screenshotPng(1920, 1080, bytes).toString('base64')}`;
const QUICK_PASTE_PICTURE = '[role=dialog] img[src^="data:image/"]';

// The first picture quick paste draws, opened as soon as the dock's page is ready (the library
// window's page still loading behind it), then opened again once everything has settled.
async function thumbnailsOnce(exe, display, tmp, config, libraryFile, n) {
  const result = { first_picture: Infinity, later_picture: Infinity };
  const start = await launch(exe, display, tmp, config, libraryFile, n);
  try {
    const { main, library, on, settle, watch, since, keysToMain, waitFor } = await start.driver();
    const open = async (name) => {
      await watch(main, name, QUICK_PASTE_PICTURE);
      const t = keysToMain('ctrl+alt+v');
      result[name] = await since(main, name, t);
      keysToMain('Escape');
      await waitFor(
        'quick paste to close',
        async () => !(await on(main, 'return !!document.querySelector("[role=listbox]")')),
      );
    };
    await start.widgetShown();
    await open('first_picture');
    await start.libraryShown();
    await settle(library);
    await settle(main);
    await open('later_picture');
  } catch (e) {
    result.error = e.message;
  } finally {
    await start.stop();
  }
  return result;
}

// Saves of a one-picture library, each with a new 2 MiB picture, from the dock's page as the
// library's own saves are sent; the dock's RSS after the 5th and the 30th.
async function savesOnce(exe, display, tmp, config, libraryFile, n) {
  const result = {};
  const start = await launch(exe, display, tmp, config, libraryFile, n);
  try {
    const { main, library, settle, wd } = await start.driver();
    await start.widgetShown();
    await start.libraryShown();
    await settle(library);
    await settle(main);
    const base = JSON.parse(fs.readFileSync(libraryFile, 'utf8'));
    for (let i = 1; i <= 30; i++) {
      const data = { ...base, clips: base.clips.map((c) => ({ ...c, image_preview: screenshotUrl(2 * MiB) })) };
      await wd.switchTo(main);
      const error = await wd.runAsync(
        `const done = arguments[arguments.length - 1];
         window.__NORVIX_IPC__.invoke('save_clipboard_library', { data: arguments[0] }).then(() => done(null), (e) => done(String(e)));`,
        data,
      );
      if (error) throw new Error(`save ${i}: ${error}`);
      await settle(library);
      await settle(main);
      if (i === 5) result.dock_rss_5th_save = processRss(start.dock.pid);
    }
    await sleep(1000);
    result.dock_rss_30th_save = processRss(start.dock.pid);
    result.dock_rss_growth = result.dock_rss_30th_save - result.dock_rss_5th_save;
  } catch (e) {
    result.error = e.message;
  } finally {
    await start.stop();
  }
  return result;
}

// A change to a library of 100 MB (50 previews of 2 MiB) saved from the dock's page as its store
// saves it: the page's own copy (its pictures held by address) with one clip more and the revision
// it is based on, timed from the call to the reply; the median of three. Beside it, in the same
// data folder and the same run, its floor: the library file's bytes copied and flushed to disk
// (cp, then fsync), also the median of three.
async function bigSaveOnce(exe, display, tmp, config, libraryFile, n) {
  const result = {};
  const start = await launch(exe, display, tmp, config, libraryFile, n);
  try {
    const { main, library, settle, wd } = await start.driver();
    await start.widgetShown();
    await start.libraryShown();
    await settle(library);
    await settle(main);
    const saves = [];
    for (let i = 1; i <= 3; i++) {
      await wd.switchTo(main);
      const r = await wd.runAsync(
        `const done = arguments[arguments.length - 1];
         const n = arguments[0];
         const ipc = window.__NORVIX_IPC__;
         ipc.invoke('load_clipboard_library').then((lib) => {
           const clip = { id: 'bench-save-' + n, content: 'texto ' + n, clip_type: 'text', pinned: false,
             timestamp: '09:00', is_sensitive: false, image_preview: null, windows_path: null, wsl_path: null,
             dimensions: null, ocr_text: null, shortcut: null, collection_id: null };
           const data = { clips: [clip, ...lib.clips], collections: lib.collections };
           const t = performance.now();
           return ipc.invoke('save_clipboard_library', { data, revision: lib.revision })
             .then(() => done({ ms: performance.now() - t }));
         }).catch((e) => done({ error: String(e) }));`,
        i,
      );
      if (r.error) throw new Error(`save ${i}: ${r.error}`);
      saves.push(r.ms);
      await settle(library);
      await settle(main);
    }
    result.page_save = median(saves);
    const file = path.join(start.data, 'clipboard_library.json');
    const copy = path.join(start.data, 'floor-copy.json');
    const floors = [];
    for (let i = 0; i < 3; i++) {
      const t = performance.now();
      fs.copyFileSync(file, copy);
      const fd = fs.openSync(copy, 'r+');
      fs.fsyncSync(fd);
      fs.closeSync(fd);
      floors.push(performance.now() - t);
      fs.rmSync(copy);
    }
    result.save_floor = median(floors);
    result.save_ratio = result.page_save / result.save_floor;
  } catch (e) {
    result.error = e.message;
  } finally {
    await start.stop();
  }
  return result;
}

// The library window shown by its shortcut, as a user opens it.
async function showLibrary({ wd, library, waitFor, keysToMain }) {
  keysToMain('ctrl+alt+l');
  await waitFor('the library window shown', async () => {
    await wd.switchTo(library);
    return !(await wd.run('return document.hidden'));
  });
}

// The library window's pictures in view are drawn: as many as the rows with a picture in view,
// and no more for a second.
async function picturesDrawn({ wd, library, waitFor }) {
  let last = -1;
  let since = 0;
  await waitFor(
    'the pictures in view drawn',
    async () => {
      await wd.switchTo(library);
      const drawn = await wd.run('return document.querySelectorAll(\'img[src^="data:image/"]\').length');
      if (drawn !== last) [last, since] = [drawn, Date.now()];
      return drawn > 0 && Date.now() - since >= 1000;
    },
    STEP_LIMIT,
  );
}

// 150 captures of a new 1.5 MB screenshot on the X clipboard through the library window's
// "+ Capturar Print" (its history keeps the newest 50); then the dock and web memory at rest, and
// the same for a fresh start with the library file that remains, its library window shown as the
// captures left it.
async function capturesOnce(exe, display, tmp, config, libraryFile, n) {
  const result = {};
  const start = await launch(exe, display, tmp, config, libraryFile, n);
  const shot = path.join(tmp, `shot-${n}.png`);
  let owner = null;
  let kept = null;
  try {
    const { library, main, settle, wd, waitFor, keysToMain } = await start.driver();
    await start.widgetShown();
    await start.libraryShown();
    await settle(library);
    await settle(main);
    // The capture writes the clipboard, which only a shown page may do after a click.
    await showLibrary(start);
    const saves = () =>
      traceLines(start.trace).filter(([, kind, command]) => kind === 'reply' && command === 'save_clipboard_library')
        .length;
    for (let i = 1; i <= CAPTURES; i++) {
      fs.writeFileSync(shot, screenshotPng(1920, 1080, 1.5e6));
      if (owner && owner.exitCode === null) owner.kill();
      const xclip = (program, args) => execFileSync(program, args, { env: start.xenv }).toString();
      owner = await offerImageOnClipboard({ env: start.xenv, x: xclip }, shot);
      const before = saves();
      await wd.switchTo(library);
      const button = await wd.run(
        'return [...document.querySelectorAll("button")].find((b) => b.textContent.includes(arguments[0]))',
        '+ Capturar Print do Ctrl+V',
      );
      await wd.click(Object.values(button)[0]);
      await waitFor(`capture ${i} saved`, () => saves() > before && answered(start.trace), STEP_LIMIT);
      await settle(library);
      if (VERBOSE && i % 25 === 0) {
        console.error(
          `  capture ${i}: dock ${processRss(start.dock.pid).toFixed(0)} MiB, web ${webRss(start.dock.pid).toFixed(0)} MiB`,
        );
      }
    }
    await settle(main);
    await picturesDrawn(start);
    await wd.switchTo(main);
    await sleep(1000);
    result.dock_rss_captures = processRss(start.dock.pid);
    result.web_rss_captures = webRss(start.dock.pid);
    kept = path.join(tmp, `captured-${n}.json`);
    fs.copyFileSync(path.join(start.data, 'clipboard_library.json'), kept);
  } catch (e) {
    result.error = e.message;
  } finally {
    if (owner && owner.exitCode === null) owner.kill();
    await start.stop();
  }
  if (!kept) return result;
  const fresh = await launch(exe, display, tmp, config, kept, `${n}-fresh`);
  try {
    const { library, main, settle, wd } = await fresh.driver();
    await fresh.widgetShown();
    await fresh.libraryShown();
    await settle(library);
    await settle(main);
    // As the captures left it: the library window shown, its pictures in view drawn.
    await showLibrary(fresh);
    await settle(library);
    await picturesDrawn(fresh);
    await wd.switchTo(main);
    await sleep(1000);
    result.dock_rss_fresh = processRss(fresh.dock.pid);
    result.web_rss_fresh = webRss(fresh.dock.pid);
    result.dock_ratio = result.dock_rss_captures / result.dock_rss_fresh;
    result.web_ratio = result.web_rss_captures / result.web_rss_fresh;
  } catch (e) {
    result.error = e.message;
  } finally {
    await fresh.stop();
    fs.rmSync(kept, { force: true });
  }
  return result;
}

const PICTURES = {
  thumbnails: {
    label: 'quick paste, first picture (50 screenshots of 1.5 MB)',
    library: 'screenshots-50x1.5mb',
    once: thumbnailsOnce,
    figures: [
      ['first_picture', 'at start', 's', 1500],
      ['later_picture', 'later', 's', 1000],
    ],
  },
  saves: {
    label: '30 saves, one new 2 MiB picture each',
    library: 'one-picture-2mb',
    once: savesOnce,
    figures: [
      ['dock_rss_5th_save', 'dock RSS after the 5th', 'MiB', null],
      ['dock_rss_30th_save', 'after the 30th', 'MiB', null],
      ['dock_rss_growth', 'growth', 'MiB', 24],
    ],
  },
  'big-save': {
    label: 'a change saved to 50 × 2 MB previews (≈ 100 MB)',
    library: 'previews-50x2mb',
    once: bigSaveOnce,
    figures: [
      ['page_save', "page's save to its reply", 's', null],
      ['save_floor', 'floor (cp + fsync)', 's', null],
      ['save_ratio', 'ratio', '×', 1.5],
    ],
  },
  captures: {
    label: `${CAPTURES} captures of 1.5 MB (history of 50)`,
    library: null,
    once: capturesOnce,
    figures: [
      ['dock_rss_captures', 'dock RSS', 'MiB', null],
      ['dock_rss_fresh', 'fresh', 'MiB', null],
      ['dock_ratio', 'ratio', '×', 1.3],
      ['web_rss_captures', 'web RSS', 'MiB', null],
      ['web_rss_fresh', 'fresh', 'MiB', null],
      ['web_ratio', 'ratio', '×', 1.3],
    ],
  },
};

function picturesReport(exeName, medians) {
  const lines = [`${exeName}: pictures, medians of ${PICTURE_RUNS}`];
  const verdicts = [];
  for (const [name, m] of Object.entries(medians)) {
    const { label, figures } = PICTURES[name];
    const cells = figures.map(([key, what, unit, limit]) => {
      const v = m[key];
      const shown =
        v === null || v === undefined
          ? '—'
          : v === Infinity
            ? `> ${STEP_LIMIT / 1000} s`
            : unit === 's'
              ? `${(v / 1000).toFixed(3)} s`
              : unit === '×'
                ? `${v.toFixed(2)}×`
                : `${v.toFixed(0)} MiB`;
      if (limit !== null && typeof v === 'number')
        verdicts.push(`${label}, ${what}: ${v <= limit ? 'meets' : 'MISSES'}`);
      return `${what} ${shown}`;
    });
    lines.push(`  ${label.padEnd(56)} ${cells.join(', ')}`);
  }
  return { table: lines.join('\n'), verdicts };
}

// ---------------------------------------------------------------- report

const MEASURES = [
  ['bar_paint', 'bar paint', 1.2],
  ['quick_paste', 'quick paste', 1.5],
  ['search', 'search key', 1.5],
  ['popover', 'popover', 1.5],
  ['library_rows', 'library rows', 1.5],
  ['web_rss', 'web RSS', null],
  ['dock_rss', 'dock RSS', null],
];

const median = (values) => {
  const v = values.filter((x) => typeof x === 'number' && !Number.isNaN(x)).sort((a, b) => a - b);
  if (v.length === 0) return null;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

// Web memory may grow by 30 %, or by twice the library file's size when that is more.
function rssTarget(base, fileMiB) {
  return Math.max(base * 1.3, base + 2 * fileMiB);
}

function report(exeName, medians, names, fileMiB) {
  const base = medians.default;
  const fmt = (key, v) =>
    v === null
      ? '—'
      : v === Infinity
        ? `> ${STEP_LIMIT / 1000} s`
        : key.endsWith('_rss')
          ? `${v.toFixed(0)} MiB`
          : `${(v / 1000).toFixed(3)} s`;
  const lines = [`${exeName}: medians of ${RUNS} (× the default library in the same run)`];
  lines.push(['library'.padEnd(30), ...MEASURES.map(([, label]) => label.padStart(20))].join(''));
  const verdicts = [];
  for (const name of names) {
    const m = medians[name];
    const cells = MEASURES.map(([key, , limit]) => {
      const v = m[key];
      if (v === null) return '—'.padStart(20);
      const ratio = name !== 'default' && base?.[key] ? v / base[key] : null;
      if (ratio !== null && (limit !== null || key === 'web_rss')) {
        const target = key === 'web_rss' ? rssTarget(base[key], fileMiB[name] ?? 0) : base[key] * limit;
        const over = key === 'web_rss' ? ` (target ${target.toFixed(0)} MiB)` : '';
        verdicts.push(
          `${LIBRARIES[name].label}, ${MEASURES.find((x) => x[0] === key)[1]}: ${v <= target ? 'meets' : 'MISSES'}${over}`,
        );
      }
      const shownRatio = ratio === null || !Number.isFinite(ratio) ? '' : ` (${ratio.toFixed(2)}×)`;
      return `${fmt(key, v)}${shownRatio}`.padStart(20);
    });
    lines.push([LIBRARIES[name].label.padEnd(30), ...cells].join(''));
  }
  return { table: lines.join('\n'), verdicts };
}

const list = (text) =>
  text
    .split(',')
    .map((s) => s.trim())
    .filter(Boolean);

async function main() {
  const viewNames = Object.keys(LIBRARIES).filter((name) => !LIBRARIES[name].pictures);
  const names = process.env.BENCH_LIBRARIES === 'none' ? [] : list(process.env.BENCH_LIBRARIES || viewNames.join(','));
  for (const name of names) if (!LIBRARIES[name]) throw new Error(`unknown library ${name}`);
  if (names.length && !names.includes('default')) names.unshift('default');
  const pictures =
    process.env.BENCH_PICTURES === 'none' ? [] : list(process.env.BENCH_PICTURES || Object.keys(PICTURES).join(','));
  for (const name of pictures) if (!PICTURES[name]) throw new Error(`unknown picture measure ${name}`);
  const files = prepareLibraries([...names, ...pictures.map((p) => PICTURES[p].library).filter(Boolean)]);
  const fileMiB = Object.fromEntries(Object.entries(files).map(([name, file]) => [name, fs.statSync(file).size / MiB]));
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'norvix-bench-views-'));
  const config = prepareConfig(tmp);
  const display = await startDisplay(60000);
  const exes = { measured: process.env.BENCH_EXE || path.join(binDir, 'norvix-dock') };
  if (process.env.BENCH_BARE) exes.bare = process.env.BENCH_BARE;
  const samples = {};
  let n = 0;
  for (let run = 0; run < RUNS; run++) {
    for (const name of names) {
      for (const [which, exe] of Object.entries(exes)) {
        const r = await startOnce(exe, display, tmp, config, files[name], n++);
        ((samples[which] ??= {})[name] ??= []).push(r);
        console.error(`run ${run + 1}/${RUNS} ${which} ${name}: ${JSON.stringify(r)}`);
      }
    }
  }
  const pictureSamples = {};
  for (let run = 0; run < PICTURE_RUNS; run++) {
    for (const name of pictures) {
      for (const [which, exe] of Object.entries(exes)) {
        const { once, library } = PICTURES[name];
        const r = await once(exe, display, tmp, config, library && files[library], n++);
        ((pictureSamples[which] ??= {})[name] ??= []).push(r);
        console.error(`pictures run ${run + 1}/${PICTURE_RUNS} ${which} ${name}: ${JSON.stringify(r)}`);
      }
    }
  }
  const out = {
    runs: RUNS,
    load_average: fs.readFileSync('/proc/loadavg', 'utf8').trim(),
    executables: exes,
    medians: {},
  };
  const tables = [];
  for (const [which, byLibrary] of Object.entries(samples)) {
    const medians = {};
    for (const name of names) {
      medians[name] = {};
      for (const [key] of [...MEASURES, ['web_rss_at_rest']])
        medians[name][key] = median(byLibrary[name].map((r) => r[key]));
      medians[name].failed_starts = byLibrary[name].filter((r) => r.error).length;
    }
    out.medians[which] = medians;
    tables.push(report(`${which} (${exes[which]})`, medians, names, fileMiB));
  }
  out.pictures = {};
  for (const [which, byMeasure] of Object.entries(pictureSamples)) {
    const medians = {};
    for (const [name, results] of Object.entries(byMeasure)) {
      medians[name] = {};
      for (const [key] of PICTURES[name].figures) medians[name][key] = median(results.map((r) => r[key]));
      medians[name].failed_starts = results.filter((r) => r.error).length;
    }
    out.pictures[which] = medians;
    tables.push(picturesReport(`${which} (${exes[which]})`, medians));
  }
  out.samples = samples;
  out.picture_samples = pictureSamples;
  console.log(JSON.stringify(out, null, 2));
  for (const { table, verdicts } of tables) {
    console.log(`\n${table}`);
    if (verdicts.length) console.log(`targets: ${verdicts.join('; ')}`);
  }
  fs.rmSync(tmp, { recursive: true, force: true });
}

main()
  .catch((e) => {
    console.error(e);
    process.exitCode = 1;
  })
  .finally(stopAll);
