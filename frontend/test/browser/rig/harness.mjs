// Opens the built page in Debian's Chromium, with or without a scripted
// native shell, and records everything a case may want to check.
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { defaultAnswers } from './fixtures.mjs';

export const CHROMIUM = process.env.NORVIX_CHROMIUM || '/usr/bin/chromium';

export function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// Runs in the page before any of its scripts, on every load.
function pageSetup(cfg) {
  if (cfg.seed && !sessionStorage.getItem('__rig_seeded')) {
    for (const [key, value] of Object.entries(cfg.seed)) localStorage.setItem(key, value);
    sessionStorage.setItem('__rig_seeded', '1');
  }
  document.addEventListener(
    'securitypolicyviolation',
    (e) => {
      window.__rigRecord({ kind: 'csp', directive: e.violatedDirective, blocked: e.blockedURI, sample: e.sample });
    },
    true,
  );
  if (cfg.hooks) window.__NORVIX_TEST_HOOKS__ = {};
  if (cfg.label === null) return;

  const listeners = new Map();
  let nextId = 1;
  window.__rigEmit = (event, payload) => {
    let delivered = 0;
    for (const l of Array.from(listeners.values())) {
      if (l.event === event) {
        delivered++;
        l.handler({ event, payload });
      }
    }
    return delivered;
  };
  window.__NORVIX_IPC__ = {
    invoke(cmd, args) {
      const answered = window
        .__rigInvoke(cmd, args ?? null)
        .then((answer) =>
          answer && 'reject' in answer ? Promise.reject(answer.reject) : answer ? answer.reply : null,
        );
      // The shell reads the system clipboard itself; here the browser's clipboard stands for it.
      if (cmd === 'plugin:clipboard-manager|read_text') return answered.then(() => navigator.clipboard.readText());
      return answered;
    },
    listen(event, handler) {
      const id = nextId++;
      listeners.set(id, { event, handler });
      window.__rigRecord({ kind: 'listen', event, id });
      return Promise.resolve(id);
    },
    unlisten(event, id) {
      listeners.delete(id);
      window.__rigRecord({ kind: 'unlisten', event, id });
      return Promise.resolve();
    },
    metadata: { currentWindow: { label: cfg.label }, currentWebview: { label: cfg.label } },
  };
}

const CSP_CONSOLE = /Content Security Policy|Refused to (load|execute|apply|evaluate|connect)/i;

/**
 * Opens one page. Options:
 * - label: the window label inside the scripted shell; null opens it as in a plain browser.
 * - query: appended to "/index.html".
 * - answers: per-command answers over the defaults ({ reply }, { reject }, or a function).
 * - seed: browser-storage items set once, before the first load.
 * - hooks: hand the page's stores to the case (window.__NORVIX_TEST_HOOKS__).
 * - permissions: browser permissions for the page's origin (e.g. clipboard).
 */
export async function openPage(browser, server, opts = {}) {
  const { label = 'main', query = '', answers = {}, seed = null, hooks = true, permissions = [] } = opts;
  const context = await browser.newContext();
  if (permissions.length) await context.grantPermissions(permissions, { origin: server.origin });
  // The page may talk to its own origin only; nothing leaves the machine.
  await context.route('**/*', (route) =>
    route
      .request()
      .url()
      .startsWith(server.origin + '/')
      ? route.continue()
      : route.abort('blockedbyclient'),
  );
  const page = await context.newPage();

  const rec = { calls: [], events: [], csp: [], console: [], pageErrors: [], requests: [] };
  const table = { ...defaultAnswers(), ...answers };

  await page.exposeBinding('__rigInvoke', async (_source, cmd, args) => {
    const call = { cmd, args };
    rec.calls.push(call);
    let answer = table[cmd];
    if (typeof answer === 'function') answer = await answer(args, call);
    return answer ?? { reply: null };
  });
  await page.exposeBinding('__rigRecord', (_source, entry) => {
    if (entry.kind === 'csp') rec.csp.push(entry);
    else rec.events.push(entry);
  });
  page.on('console', (msg) => rec.console.push({ type: msg.type(), text: msg.text() }));
  page.on('pageerror', (err) => rec.pageErrors.push(String(err)));
  page.on('request', (req) => rec.requests.push(req.url()));
  await page.addInitScript(pageSetup, { label, seed, hooks });

  const url = `${server.origin}/index.html${query}`;
  await page.goto(url);

  const ctx = {
    page,
    context,
    server,
    url,
    rec,
    answers: table,
    /** Commands called so far, in order. */
    commands: () => rec.calls.map((c) => c.cmd),
    count: (cmd) => rec.calls.filter((c) => c.cmd === cmd).length,
    /** The arguments of each call of `cmd` so far, in order. */
    argsOf: (cmd) => rec.calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    async waitForCalls(cmd, n = 1, timeout = 5000) {
      await waitUntil(
        () => ctx.count(cmd) >= n,
        timeout,
        () => `${n}× ${cmd}; calls: ${ctx.commands().join(', ')}`,
      );
    },
    /** Listener ids alive per event, from the recorded listen/unlisten calls. */
    liveListeners() {
      const live = new Map();
      for (const e of rec.events) {
        if (e.kind === 'listen') live.set(e.id, e.event);
        if (e.kind === 'unlisten') live.delete(e.id);
      }
      return [...live.values()].sort();
    },
    async emit(event, payload = null) {
      return page.evaluate(([e, p]) => window.__rigEmit(e, p), [event, payload]);
    },
    /** Runs `fn(hooks, arg)` in the page with its stores and service layer. */
    async hooks(fn, arg) {
      // Evaluated through the debugging protocol, which the page's policy does not govern.
      return page.evaluate(`(${fn.toString()})(window.__NORVIX_TEST_HOOKS__, ${JSON.stringify(arg ?? null)})`);
    },
    async reload() {
      await page.reload();
    },
    requested: (pattern) => rec.requests.filter((u) => pattern.test(u)),
    async close() {
      await context.close();
    },
  };
  return ctx;
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** What the page asked of click-through so far: each `set_ignore_cursor_events` call's `ignore`. */
export const ignores = (ctx) => ctx.argsOf('set_ignore_cursor_events').map((a) => a.ignore);

export async function waitUntil(predicate, timeout = 5000, describe = () => '') {
  const end = Date.now() + timeout;
  while (!(await predicate())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${describe()}`);
    await pause(20);
  }
}

/**
 * For checks that nothing (more) happens: reads `predicate` throughout `ms` and fails at the first
 * reading that is not true, with `describe()` saying what should have held.
 */
export async function staysFor(predicate, ms, describe = () => '') {
  const start = Date.now();
  for (;;) {
    const last = Date.now() - start >= ms;
    if (!(await predicate())) throw new Error(`after ${Date.now() - start} ms no longer ${describe()}`);
    if (last) return;
    await pause(Math.min(20, ms - (Date.now() - start)));
  }
}

/** The checks every case ends with: no CSP violation, no uncaught error. */
export function assertClean(ctx, { allowCsp = [], allowPageErrors = false } = {}) {
  const allowed = (text) => allowCsp.some((re) => re.test(text));
  const csp = ctx.rec.csp.filter((v) => !allowed(`${v.directive} ${v.blocked} ${v.sample}`));
  assert.deepEqual(csp, [], 'content security policy violations');
  const cspConsole = ctx.rec.console.filter((m) => m.type === 'error' && CSP_CONSOLE.test(m.text) && !allowed(m.text));
  assert.deepEqual(cspConsole, [], 'console errors about the security policy');
  if (!allowPageErrors) assert.deepEqual(ctx.rec.pageErrors, [], 'uncaught page errors');
}
