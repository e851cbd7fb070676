// Measures the real dock under Xvfb: exec to the page's first script, the round trip of
// get_cursor_in_window from a page (timed natively), and the memory of the whole process tree.
// Run through scripts/bench-shell. Not a test: it prints figures and the targets they meet.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  binDir,
  childrenOf,
  freePort,
  sleep,
  startDisplay,
  stopAll,
  track,
  until,
  WebDriver,
} from '../tests/e2e/support.mjs';

const CALLS = Number(process.env.BENCH_CALLS || 2000);
const RUNS = Number(process.env.BENCH_STARTS || 5);

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
const ms = (ns) => Number(ns) / 1e6;

function traceLines(file) {
  if (!fs.existsSync(file)) return [];
  return fs
    .readFileSync(file, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => {
      const [t, kind, command, label] = line.split(' ');
      return { t: BigInt(t), kind, command, label };
    });
}

function treeMemory(pid) {
  const pids = [pid];
  for (let i = 0; i < pids.length; i++) pids.push(...childrenOf(pids[i]).map((c) => c.pid));
  let rss = 0;
  let pss = 0;
  const each = [];
  for (const p of pids) {
    const rollup = fs.readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
    const kb = (key) => Number(rollup.match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm'))?.[1] || 0);
    const name = fs.readFileSync(`/proc/${p}/comm`, 'utf8').trim();
    each.push({ name, rss: kb('Rss') / 1024, pss: kb('Pss') / 1024 });
    rss += kb('Rss');
    pss += kb('Pss');
  }
  return { rss: rss / 1024, pss: pss / 1024, each };
}

// One start of the program as the WebDriver service launches it, with the command trace on.
async function startDock(display, tmp, n) {
  const home = path.join(tmp, `home-${n}`);
  fs.mkdirSync(home, { recursive: true });
  const trace = path.join(tmp, `trace-${n}.log`);
  const inspector = await freePort();
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    TMPDIR: tmp,
    XDG_RUNTIME_DIR: tmp,
    NORVIX_IPC_TRACE: trace,
    WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}`,
  };
  const t0 = process.hrtime.bigint(); // CLOCK_MONOTONIC, the trace's clock
  const wall0 = performance.timeOrigin + performance.now();
  const dock = spawn(path.join(binDir, 'norvix-dock'), ['--automation'], { env, stdio: 'ignore' });
  track(dock);
  const first = await until(
    'the first command from the page',
    () => traceLines(trace).find((l) => l.kind === 'call' && l.label === 'main'),
    20000,
  );
  const page = traceLines(trace).find((l) => l.kind === 'serve' && l.command === '/index.html');
  return { dock, env, trace, inspector, t0, wall0, firstCallMs: ms(first.t - t0), pageMs: ms(page.t - t0) };
}

async function main() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'norvix-bench-'));
  const display = await startDisplay();
  const starts = [];
  const pages = [];
  let kept;
  for (let n = 0; n < RUNS; n++) {
    const run = await startDock(display, tmp, n);
    starts.push(run.firstCallMs);
    pages.push(run.pageMs);
    if (n === RUNS - 1) {
      kept = run;
    } else {
      process.kill(run.dock.pid, 'SIGTERM');
      await new Promise((r) => (run.dock.exitCode === null ? run.dock.once('exit', r) : r()));
    }
  }

  // Drive the last one's pages through the inspector it opened.
  const driverPort = await freePort();
  track(
    spawn('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${kept.inspector}`], {
      env: kept.env,
      stdio: 'ignore',
    }),
  );
  const wd = new WebDriver(driverPort);
  await until('WebKitWebDriver', async () => (await fetch(`${wd.base}/status`)).ok, 10000);
  await wd.request('POST', '/session', { capabilities: { alwaysMatch: {} } }).then((v) => {
    wd.session = `/session/${v.sessionId}`;
  });
  const main = await wd.handleFor('main');
  await wd.switchTo(main);
  const nav = await wd.run(`const n = performance.getEntriesByType('navigation')[0];
    return { origin: performance.timeOrigin, dcl: n.domContentLoadedEventStart, interactive: n.domInteractive };`);
  const pageFirstScriptMs = nav.origin + nav.dcl - kept.wall0;

  // The dock at rest with its three pages, before the loops below add their garbage.
  await until(
    'the three pages',
    () =>
      ['main', 'settings', 'clipboard-library'].every((l) =>
        traceLines(kept.trace).some((t) => t.kind === 'call' && t.label === l),
      ),
    10000,
  );
  await sleep(2000);
  const memory = treeMemory(kept.dock.pid);

  // The loop runs in the hidden settings page, whose view polls nothing of its own.
  await wd.switchTo(await wd.handleFor('settings'));
  // Warm-up: the page's code paths get compiled before anything is timed.
  await wd.runAsync(
    `const done = arguments[arguments.length - 1];
     (async () => {
       for (let i = 0; i < 300; i++) {
         await window.__NORVIX_IPC__.invoke('get_cursor_in_window', {});
         await window.__NORVIX_IPC__.invoke('plugin:event|unlisten', { event: 'bench', eventId: 1 });
       }
       done();
     })();`,
  );
  await sleep(300);
  const before = traceLines(kept.trace).length;
  const pageTotal = await wd.runAsync(
    `const done = arguments[arguments.length - 1];
     (async () => {
       const t = performance.now();
       for (let i = 0; i < arguments[0]; i++) await window.__NORVIX_IPC__.invoke('get_cursor_in_window', {});
       done(performance.now() - t);
     })();`,
    CALLS,
  );
  // The bridge alone: a built-in command that does no work.
  const bridgeTotal = await wd.runAsync(
    `const done = arguments[arguments.length - 1];
     (async () => {
       const t = performance.now();
       for (let i = 0; i < arguments[0]; i++) await window.__NORVIX_IPC__.invoke('plugin:event|unlisten', { event: 'bench', eventId: 1 });
       done(performance.now() - t);
     })();`,
    CALLS,
  );
  // WebKit's own transport with nothing of ours in the page: the floor under both figures above.
  // The message carries the bridge's key, taken from its writer during one call.
  const transportTotal = await wd.runAsync(
    `const done = arguments[arguments.length - 1];
     (async () => {
       const port = window.webkit.messageHandlers.norvix;
       const stringify = JSON.stringify;
       const key = await new Promise((resolve) => {
         JSON.stringify = (m) => {
           JSON.stringify = stringify;
           resolve(m.key);
           throw new Error('taken');
         };
         window.__NORVIX_IPC__.invoke('plugin:event|unlisten', {}).catch(() => {});
       });
       const message = JSON.stringify({ cmd: 'plugin:event|unlisten', args: { event: 'bench', eventId: 1 }, key });
       const t = performance.now();
       for (let i = 0; i < arguments[0]; i++) await port.postMessage(message);
       done(performance.now() - t);
     })();`,
    CALLS,
  );
  await sleep(200);
  const all = traceLines(kept.trace).slice(before);
  const bridgeArrivals = all
    .filter((l) => l.kind === 'call' && l.command === 'plugin:event|unlisten')
    .slice(0, CALLS)
    .map((l) => l.t);
  const bridgeTrips = bridgeArrivals
    .slice(1)
    .map((t, i) => ms(t - bridgeArrivals[i]))
    .sort((a, b) => a - b);
  const calls = all.filter((l) => l.command === 'get_cursor_in_window' && l.label === 'settings');
  const arrivals = calls.filter((l) => l.kind === 'call').map((l) => l.t);
  const replies = calls.filter((l) => l.kind === 'reply').map((l) => l.t);
  // From one call's arrival to the next: reply to the page, promise resolution, the next request.
  const roundTrips = arrivals
    .slice(1)
    .map((t, i) => ms(t - arrivals[i]))
    .sort((a, b) => a - b);
  const native = replies.map((t, i) => ms(t - arrivals[i])).sort((a, b) => a - b);

  const afterLoops = treeMemory(kept.dock.pid);

  const sortedStarts = [...starts].sort((a, b) => a - b);
  const sortedPages = [...pages].sort((a, b) => a - b);
  const report = {
    starts: RUNS,
    // The bridge is injected at document start: the page's first script runs as its page arrives.
    exec_to_page_document_ms: { median: percentile(sortedPages, 50), min: sortedPages[0], all: pages },
    exec_to_first_page_command_ms: { median: percentile(sortedStarts, 50), min: sortedStarts[0], all: starts },
    exec_to_dom_content_loaded_ms: pageFirstScriptMs,
    get_cursor_in_window: {
      calls: roundTrips.length + 1,
      round_trip_p50_ms: percentile(roundTrips, 50),
      round_trip_p99_ms: percentile(roundTrips, 99),
      native_handling_p50_ms: percentile(native, 50),
      page_clock_mean_ms: pageTotal / CALLS,
    },
    webkit_transport_page_clock_mean_ms: transportTotal / CALLS,
    bridge_only: {
      round_trip_p50_ms: percentile(bridgeTrips, 50),
      round_trip_p99_ms: percentile(bridgeTrips, 99),
      page_clock_mean_ms: bridgeTotal / CALLS,
    },
    load_average: fs.readFileSync('/proc/loadavg', 'utf8').trim(),
    memory_mib: { rss: memory.rss, pss: memory.pss, processes: memory.each },
    memory_after_loops_mib: { rss: afterLoops.rss, pss: afterLoops.pss },
  };
  console.log(JSON.stringify(report, null, 2));
  const verdict = (ok) => (ok ? 'meets' : 'MISSES');
  console.log(
    `first script: page document at ${report.exec_to_page_document_ms.median.toFixed(0)} ms, first command from the bundle at ${report.exec_to_first_page_command_ms.median.toFixed(0)} ms (medians; target < 1000: ${verdict(report.exec_to_page_document_ms.median < 1000)})`,
  );
  console.log(
    `round trip p50 ${report.get_cursor_in_window.round_trip_p50_ms.toFixed(3)} ms, p99 ${report.get_cursor_in_window.round_trip_p99_ms.toFixed(3)} ms (target p50 < 0.35: ${verdict(report.get_cursor_in_window.round_trip_p50_ms < 0.35)})`,
  );
  console.log(
    `whole tree: RSS ${memory.rss.toFixed(0)} MiB, PSS ${memory.pss.toFixed(0)} MiB (target PSS < 300: ${verdict(memory.pss < 300)})`,
  );
  process.kill(kept.dock.pid, 'SIGTERM');
}

main()
  .catch((e) => {
    console.error(e);
    process.exitCode = 1;
  })
  .finally(stopAll);
