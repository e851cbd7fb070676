// The bar in a dock window of its real size (1360 × 480) with many applications and workspaces:
// it stays inside the window, icons shrink and then scroll, and whatever opens from an icon opens
// toward the inside of the window at either edge.
import assert from 'node:assert/strict';
import { config as baseConfig } from '../rig/fixtures.mjs';
import { ignores, staysFor, waitUntil } from '../rig/harness.mjs';

const WINDOW = { width: 1360, height: 480 };
const BAR = '[data-testid="dock-bar"]';
const SCROLLER = '[data-testid="bar-apps-and-widgets"]';
const COLORS = ['#3b82f6', '#10b981', '#f59e0b', '#ef4444', '#8b5cf6'];

const apps = (n, running = false) =>
  Array.from({ length: n }, (_, i) => ({
    id: `app-${i}`,
    name: `Aplicativo ${i + 1}`,
    exec_path: `app${i + 1}.exe`,
    icon_name: 'Globe',
    is_running: running,
  }));

// The first sample workspace's widgets: four tiles and one wide.
const WIDGETS = [
  { id: 'terminal-1', widget_type: 'terminal', size: 'tile', title: 'Mini Terminal' },
  { id: 'clock-1', widget_type: 'clock', size: 'tile', title: 'Relógio' },
  { id: 'sys-1', widget_type: 'system-stats', size: 'tile', title: 'Atividade' },
  { id: 'github-1', widget_type: 'github', size: 'wide', title: 'GitHub' },
  { id: 'pomodoro-1', widget_type: 'pomodoro', size: 'tile', title: 'Pomodoro' },
];

function workspaces(count, appCount, { running = false, widgets = WIDGETS } = {}) {
  return Array.from({ length: count }, (_, i) => ({
    id: `ws-${i}`,
    name: i === 0 ? 'Trabalho' : `Ambiente ${i + 1}`,
    color: COLORS[i % COLORS.length],
    pinned_apps: i === 0 ? apps(appCount, running) : [],
    widgets: i === 0 ? widgets : [],
  }));
}

const open = (wss, extra = {}) => ({
  label: 'main',
  answers: {
    load_config: { reply: { ...baseConfig(), workspaces: wss, ...extra } },
    get_workspaces: { reply: wss },
    list_open_windows: { reply: [] },
    get_system_metrics: {
      reply: { cpu_usage: 12, memory_used_mb: 4096, memory_total_mb: 16384, memory_percentage: 25 },
    },
    get_github_contributions: { reply: { total_contributions: 10, weeks: [], username: 'octocat' } },
  },
});

async function barIn(ctx) {
  await ctx.page.setViewportSize(WINDOW);
  await ctx.page.waitForSelector(BAR, { state: 'visible' });
  // The fit follows the window's new size.
  await ctx.page.waitForFunction((w) => document.documentElement.clientWidth === w, WINDOW.width);
}

/**
 * Each control of the bar: its name, its box, and whether a press at its centre reaches it (the
 * point lies in the window and nothing covers or clips it there).
 */
const controls = (ctx) =>
  ctx.page.evaluate(
    ([bar, scroller]) => {
      const all = document.querySelector(bar).querySelectorAll('button, [data-drag-region]');
      return [...all].map((el) => {
        const r = el.getBoundingClientRect();
        const [x, y] = [r.left + r.width / 2, r.top + r.height / 2];
        const inside = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
        const hit = inside ? document.elementFromPoint(x, y) : null;
        return {
          name: el.getAttribute('aria-label'),
          app: el.getAttribute('draggable') === 'true',
          scrolls: !!el.closest(scroller),
          box: { left: r.left, right: r.right, width: r.width },
          reachable: !!hit && (hit === el || el.contains(hit)),
        };
      });
    },
    [BAR, SCROLLER],
  );

const box = (ctx, css) =>
  ctx.page.evaluate((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  }, css);

/** Three running applications, the second with an open window, on a bar at `edge`. */
function withWindow(edge) {
  const page = open(workspaces(1, 3, { running: true, widgets: [] }), { bar_position: edge });
  page.answers.list_open_windows = {
    reply: [{ id: 77, title: 'Aplicativo 2 - janela', process_name: 'app2', is_minimized: false }],
  };
  return page;
}

/** The pointer over the icon of the application with a window; its box. */
async function hoverRunningIcon(ctx) {
  await barIn(ctx);
  const i = await ctx.page.getByRole('button', { name: 'Aplicativo 2', exact: true }).boundingBox();
  await ctx.page.mouse.move(i.x + i.width / 2, i.y + i.height / 2);
  return i;
}

const storedIconSize = (ctx) => ctx.hooks((h) => h.useDockStore.getState().iconSize);

// [case, workspaces, applications, bar edge]
const CROWDS = [
  ['the first sample workspace with 15 applications', 2, 15, 'bottom'],
  ['100 workspaces and 40 applications', 100, 40, 'bottom'],
  ['100 workspaces and 40 applications at the top edge', 100, 40, 'top'],
];

export const cases = [
  ...CROWDS.map(([what, wsCount, appCount, edge]) => ({
    name: `${what}: the bar fits the window and every dot, the settings and the handle can be pressed`,
    open: open(workspaces(wsCount, appCount), { bar_position: edge }),
    async run(ctx) {
      await barIn(ctx);
      const bar = await box(ctx, BAR);
      assert.ok(bar.left >= 0 && bar.right <= WINDOW.width, `bar ${JSON.stringify(bar)}`);
      assert.ok(bar.top >= 0 && bar.bottom <= WINDOW.height, `bar ${JSON.stringify(bar)}`);
      const all = await controls(ctx);
      const fixed = all.filter((c) => !c.scrolls);
      assert.equal(fixed.length, wsCount + 2, 'the dots, the settings button and the handle');
      const unreachable = fixed.filter((c) => !c.reachable).map((c) => c.name);
      assert.deepEqual(unreachable, []);
      const icons = all.filter((c) => c.app);
      assert.equal(icons.length, appCount);
      const sizes = new Set(icons.map((c) => Math.round(c.box.width)));
      assert.equal(sizes.size, 1, 'one size for all icons');
      const [size] = sizes;
      assert.ok(size >= 20 && size < 48, `icons shrink, to no less than 20 px: ${size}`);
      // Shrinking is the bar's own business: the setting stays as it was, and nothing is saved.
      assert.equal(await storedIconSize(ctx), 48);
      assert.equal(ctx.count('save_config'), 0);
      const scrolls = (await ctx.page.locator(SCROLLER).getAttribute('data-scrolls')) === 'true';
      if (appCount === 15) {
        assert.equal(scrolls, false);
        // The widgets too.
        assert.deepEqual(
          all.filter((c) => c.scrolls && !c.reachable).map((c) => c.name),
          [],
        );
      } else {
        assert.equal(scrolls, true);
        assert.equal(size, 20);
      }
    },
  })),

  {
    name: 'past the smallest icons the applications scroll with the wheel, and the last one can then be pressed',
    open: open(workspaces(3, 60)),
    async run(ctx) {
      await barIn(ctx);
      const last = ctx.page.getByRole('button', { name: 'Aplicativo 60', exact: true });
      const reachable = async () => (await controls(ctx)).find((c) => c.name === 'Aplicativo 60').reachable;
      assert.equal(await reachable(), false, 'out of sight at first');
      const scroller = await box(ctx, SCROLLER);
      const bar = await box(ctx, BAR);
      await ctx.page.mouse.move(scroller.left + 40, bar.top + bar.height / 2);
      await waitUntil(
        async () => {
          await ctx.page.mouse.wheel(0, 400);
          return reachable();
        },
        5000,
        () => 'the last application scrolled into sight',
      );
      await last.click();
      await ctx.waitForCalls('launch_app');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'launch_app').args, { path: 'app60.exe' });
    },
  },

  {
    name: 'with the applications scrolling, empty space above the bar still lets clicks through and the icons take them',
    open: open(workspaces(3, 60)),
    async run(ctx) {
      await barIn(ctx);
      await waitUntil(() => ctx.liveListeners().includes('cursor-moved'));
      await waitUntil(() => ignores(ctx).length >= 1);
      const icon = (await controls(ctx)).find((c) => c.app && c.reachable);
      const bar = await box(ctx, BAR);
      const x = Math.round((icon.box.left + icon.box.right) / 2);
      await ctx.emit('cursor-moved', [x, Math.round(bar.top + bar.height / 2)]);
      await waitUntil(() => ignores(ctx).at(-1) === false);
      // Above the scrolling part, where its box reaches but nothing is drawn.
      await ctx.emit('cursor-moved', [x, Math.round(bar.top - 100)]);
      await waitUntil(() => ignores(ctx).at(-1) === true);
    },
  },

  ...['bottom', 'top'].flatMap((edge) => [
    {
      name: `bar at the ${edge}: a running application's window popover opens inside the window and can be used`,
      open: open(workspaces(2, 40, { running: true }), { bar_position: edge }),
      async run(ctx) {
        await barIn(ctx);
        const bar = await box(ctx, BAR);
        const target = (await controls(ctx)).find((c) => c.app && c.reachable);
        await ctx.page.mouse.move((target.box.left + target.box.right) / 2, bar.top + bar.height / 2);
        const popover = ctx.page.getByRole('dialog', { name: `${target.name} - Janela Ativa` });
        await popover.waitFor();
        const front = ctx.page.getByTitle('Clique para trazer para frente');
        const p = await front.boundingBox();
        assert.ok(p.y >= 0 && p.y + p.height <= WINDOW.height, `popover ${JSON.stringify(p)}`);
        if (edge === 'top') assert.ok(p.y >= bar.top, 'below the bar');
        else assert.ok(p.y + p.height <= bar.bottom, 'above the bar');
        // What the user presses is what the page finds there (nothing cuts it off).
        const hit = await ctx.page.evaluate(
          ([x, y]) => document.elementFromPoint(x, y)?.closest('button')?.title,
          [p.x + p.width / 2, p.y + p.height / 2],
        );
        assert.equal(hit, 'Clique para trazer para frente');
        const close = await ctx.page.getByRole('button', { name: 'Fechar Janela' }).boundingBox();
        assert.ok(close.y >= 0 && close.y + close.height <= WINDOW.height, `close ${JSON.stringify(close)}`);
        // The first icon of a scrolling row: its popover is not cut off by the row's end.
        const card = await popover.boundingBox();
        const scroller = await box(ctx, SCROLLER);
        assert.ok(
          card.x >= scroller.left && card.x + card.width <= scroller.right,
          `${JSON.stringify(card)} in ${JSON.stringify(scroller)}`,
        );
      },
    },
    {
      name: `bar at the ${edge}: an application's name opens inside the window`,
      open: open(workspaces(2, 3, { widgets: [] }), { bar_position: edge }),
      async run(ctx) {
        await barIn(ctx);
        await ctx.page.getByRole('button', { name: 'Aplicativo 2', exact: true }).hover();
        const tip = await ctx.page.getByRole('tooltip').boundingBox();
        const bar = await box(ctx, BAR);
        assert.ok(tip.y >= 0 && tip.y + tip.height <= WINDOW.height, `tooltip ${JSON.stringify(tip)}`);
        if (edge === 'top') assert.ok(tip.y >= bar.bottom, 'below the bar');
        else assert.ok(tip.y + tip.height <= bar.top, 'above the bar');
      },
    },
  ]),
  {
    name: 'Tab onto an application or widget the sideways scroll hides in part brings it whole into view',
    open: open(workspaces(3, 30)),
    async run(ctx) {
      await barIn(ctx);
      await ctx.page.getByRole('button', { name: 'Aplicativo 1', exact: true }).focus();
      // Each item of the scrolling part reached with Tab, as far as the settings button.
      for (let i = 0; i < 45; i++) {
        await ctx.page.keyboard.press('Tab');
        const seen = await ctx.page.evaluate((sel) => {
          const el = document.activeElement;
          const scroller = document.querySelector(sel);
          if (!el || !scroller.contains(el)) return null;
          let item = el;
          while (item.parentElement.parentElement !== scroller) item = item.parentElement;
          const r = item.getBoundingClientRect();
          const s = scroller.getBoundingClientRect();
          return {
            name: el.getAttribute('aria-label') ?? el.textContent,
            whole: r.left >= s.left - 1 && r.right <= s.right + 1,
          };
        }, SCROLLER);
        if (seen === null) break;
        assert.ok(seen.whole, `${seen.name}, reached with Tab, is partly hidden`);
      }
    },
  },

  // The pointer goes from an application's icon to "Fechar Janela" in its popover in five
  // straight steps, below a bar at the top as above one at the bottom.
  ...['top', 'bottom'].map((edge) => ({
    name: `bar at the ${edge}: the diagonal path from an icon to its popover's "Fechar Janela" keeps the popover open`,
    open: withWindow(edge),
    async run(ctx) {
      const i = await hoverRunningIcon(ctx);
      const closeButton = ctx.page.getByRole('button', { name: 'Fechar Janela' });
      await closeButton.waitFor();
      const t = await closeButton.boundingBox();
      const [x0, y0, x1, y1] = [i.x + i.width / 2, i.y + i.height / 2, t.x + t.width / 2, t.y + t.height / 2];
      for (let step = 1; step <= 5; step++) {
        await ctx.page.mouse.move(x0 + ((x1 - x0) * step) / 5, y0 + ((y1 - y0) * step) / 5);
        assert.equal(await closeButton.count(), 1, `the popover closed at step ${step} of 5`);
      }
      await closeButton.click();
      await ctx.waitForCalls('close_window');
      assert.deepEqual(ctx.argsOf('close_window')[0], { hwnd: 77 });
    },
  })),

  {
    name: 'leaving an icon away from its popover closes the popover',
    open: withWindow('top'),
    async run(ctx) {
      const i = await hoverRunningIcon(ctx);
      const popover = ctx.page.getByRole('dialog', { name: 'Aplicativo 2 - janela' });
      await popover.waitFor();
      // Straight up, away from a popover that opens below.
      await ctx.page.mouse.move(i.x + i.width / 2, i.y - 4);
      await ctx.page.mouse.move(i.x + i.width / 2, i.y - 12);
      await popover.waitFor({ state: 'detached', timeout: 1000 });
    },
  },
];

const slid = (ctx) => ctx.page.getByTestId('bar-container').evaluate((el) => getComputedStyle(el).opacity);

cases.push({
  name: 'with auto-hide, the pointer at the screen edge beyond the bar brings it back; elsewhere it does not',
  open: open(workspaces(2, 3, { widgets: [] }), { auto_hide: true }),
  async run(ctx) {
    await ctx.page.setViewportSize(WINDOW);
    await ctx.page.getByTestId('hot-strip').waitFor();
    await waitUntil(() => ctx.liveListeners().filter((e) => e === 'cursor-moved').length >= 2);
    const bar = await box(ctx, BAR);
    // The other edge, or beside the bar: the bar stays hidden.
    await ctx.emit('cursor-moved', { edge: 'top', x: bar.left + 5 });
    await ctx.emit('cursor-moved', { edge: 'bottom', x: bar.left - 5 });
    await ctx.emit('cursor-moved', { edge: 'bottom', x: bar.right + 5 });
    await staysFor(
      async () => (await ctx.page.getByTestId('hot-strip').count()) === 1 && (await slid(ctx)) === '0',
      150,
      () => 'the bar hidden',
    );
    const strip = () => ctx.page.getByTestId('hot-strip');
    const fromTheEdge = async () => {
      await ctx.emit('cursor-moved', { edge: 'bottom', x: bar.left + 5 });
      await strip().waitFor({ state: 'detached' });
    };
    await fromTheEdge();
    // The reading is not a position in the window: clicks go on passing through.
    assert.notEqual(ignores(ctx).at(-1), false);

    // Between the bar and the edge it stays; anywhere else, never having crossed the bar, it goes.
    await ctx.emit('cursor-moved', [bar.left + 5, bar.bottom + 2]);
    await staysFor(
      async () => (await strip().count()) === 0,
      150,
      () => 'the bar shown',
    );
    await ctx.emit('cursor-moved', [5, 5]);
    await strip().waitFor();
    await fromTheEdge();
    await ctx.emit('cursor-moved', null);
    await strip().waitFor();
    // Once the pointer reached the bar, the bar's own leave decides, not a reading beside it.
    await fromTheEdge();
    await waitUntil(async () => (await slid(ctx)) === '1');
    const shown = await box(ctx, BAR);
    await ctx.emit('cursor-moved', [shown.left + 5, (shown.top + shown.bottom) / 2]);
    await ctx.emit('cursor-moved', [5, 5]);
    await staysFor(
      async () => (await strip().count()) === 0,
      150,
      () => 'the bar shown',
    );
  },
});
