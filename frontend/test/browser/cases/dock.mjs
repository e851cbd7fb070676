// The dock window in a real engine: layout, themes, hover paths, the pointer contract and
// drag and drop, with the scripted bridge and outside the shell.
import assert from 'node:assert/strict';
import { config as baseConfig, workspaces as baseWorkspaces } from '../rig/fixtures.mjs';
import { ignores, staysFor, waitUntil } from '../rig/harness.mjs';

const APPS = [
  { id: 'browser', name: 'Navegador', exec_path: 'chrome.exe', icon_name: 'Globe', is_running: false },
  { id: 'code', name: 'VS Code', exec_path: 'code.exe', icon_name: 'Code2', is_running: false },
  { id: 'term', name: 'Terminal', exec_path: 'wt.exe', icon_name: 'Terminal', is_running: false },
];

function config(extra = {}) {
  const workspaces = baseWorkspaces();
  workspaces[0].pinned_apps = APPS.map((a) => ({ ...a }));
  return { ...baseConfig(), workspaces, ...extra };
}

const answersWith = (extra = {}, answers = {}) => ({
  load_config: { reply: config(extra) },
  list_open_windows: { reply: [] },
  check_for_updates: {
    reply: {
      current_version: '0.4.0',
      latest_version: '0.4.0',
      has_update: false,
      release_notes: '',
      page_url: '',
      auto_update_enabled: false,
    },
  },
  ...answers,
});

const BAR = '[data-testid="dock-bar"]';

async function barShown(ctx) {
  await ctx.page.waitForSelector(BAR, { state: 'visible' });
  return ctx.page.locator(BAR);
}

/** Centre of an element, in page coordinates. */
async function centre(ctx, selector) {
  const box = await ctx.page.locator(selector).first().boundingBox();
  return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
}

/** Resolves once the element's running animations and transitions (its children's too) have ended. */
async function animationsEnded(locator) {
  await locator.evaluate((el) => Promise.all(el.getAnimations({ subtree: true }).map((a) => a.finished)));
}

const slide = (container) =>
  container.evaluate((el) => ({ opacity: getComputedStyle(el).opacity, transform: getComputedStyle(el).transform }));

// No theme blurs what lies behind the bar: nothing in the page does, and the desktop behind the
// window is never blurred by the page.
const THEMES = [
  ['glass', 'rgba(0, 0, 0, 0.4)', 'none', 'rgba(255, 255, 255, 0.2)'],
  ['dark', 'rgba(0, 0, 0, 0.9)', 'none', 'rgba(64, 64, 64, 0.6)'],
  ['neon', 'rgba(2, 6, 23, 0.75)', 'none', 'rgba(34, 211, 238, 0.5)'],
  ['aurora', 'rgba(0, 0, 0, 0.4)', 'none', 'rgba(255, 255, 255, 0.2)'],
];

export const cases = [
  ...THEMES.map(([theme, background, blur, border]) => ({
    name: `theme "${theme}" draws the bar with its background, blur and border`,
    open: { label: 'main', answers: answersWith({ theme }) },
    async run(ctx) {
      const bar = await barShown(ctx);
      const look = await bar.evaluate((el) => {
        const cs = getComputedStyle(el);
        return {
          background: cs.backgroundColor,
          blur: cs.backdropFilter,
          border: cs.borderTopColor,
          width: cs.borderTopWidth,
          radius: cs.borderTopLeftRadius,
          padding: [cs.paddingTop, cs.paddingLeft],
          gap: cs.columnGap,
          shadow: cs.boxShadow,
        };
      });
      assert.deepEqual(
        { ...look, shadow: undefined },
        {
          background,
          blur,
          border,
          width: '1px',
          radius: '24px',
          padding: ['8px', '16px'],
          gap: '10px',
          shadow: undefined,
        },
      );
      assert.match(look.shadow, /rgba\(0, 0, 0, 0\.7\) 0px 20px 40px -15px/);
      assert.match(look.shadow, /rgba\(59, 130, 246, 0\.2\) 0px 0px 25px -5px/);
      // The bar sits 12 px plus 8 px of padding above the bottom edge, centred.
      const box = await bar.boundingBox();
      const vp = ctx.page.viewportSize();
      assert.equal(Math.round(vp.height - (box.y + box.height)), 20);
      assert.ok(Math.abs(box.x + box.width / 2 - vp.width / 2) <= 1);
    },
  })),

  {
    name: 'the bar takes the pointer and empty space lets clicks through, on cursor-moved and on mouse moves',
    open: { label: 'main', answers: answersWith() },
    async run(ctx) {
      await barShown(ctx);
      await waitUntil(() => ctx.liveListeners().includes('cursor-moved'));
      await waitUntil(() => ignores(ctx).length >= 1);
      assert.deepEqual(ignores(ctx), [true], 'the opening reading (null) lets clicks through');
      const [bx, by] = await centre(ctx, '[aria-label="VS Code"]');
      await ctx.emit('cursor-moved', [bx, by]);
      await ctx.emit('cursor-moved', [bx + 2, by]);
      await ctx.emit('cursor-moved', [10, 10]);
      await ctx.emit('cursor-moved', null);
      await waitUntil(() => ignores(ctx).length >= 3);
      await staysFor(
        () => ignores(ctx).length === 3,
        120,
        () => `three readings: ${ignores(ctx)}`,
      );
      assert.deepEqual(ignores(ctx), [true, false, true]);
      await ctx.page.mouse.move(bx, by);
      await ctx.page.mouse.move(bx + 3, by + 1);
      await waitUntil(() => ignores(ctx).length >= 4);
      await staysFor(
        () => ignores(ctx).length === 4 && ctx.count('get_cursor_in_window') === 1,
        120,
        () => `four readings, no polling: ${ignores(ctx)}; ${ctx.count('get_cursor_in_window')} cursor reads`,
      );
      assert.deepEqual(ignores(ctx), [true, false, true, false]);
      assert.equal(ctx.count('get_cursor_in_window'), 1, 'no polling');
    },
  },

  {
    name: 'an open context menu takes all input while the pointer crosses empty space, and gives it back on Escape',
    open: { label: 'main', answers: answersWith({}, { get_cursor_in_window: { reply: [5, 5] } }) },
    async run(ctx) {
      await barShown(ctx);
      await waitUntil(() => ignores(ctx).length >= 1);
      const [bx, by] = await centre(ctx, BAR);
      await ctx.page.mouse.move(bx, by);
      await ctx.page.mouse.click(bx, by, { button: 'right' });
      await ctx.page.waitForSelector('[role="menu"]');
      const before = ignores(ctx).length;
      for (let x = 10; x < 600; x += 60) await ctx.page.mouse.move(x, 20);
      await ctx.emit('cursor-moved', [5, 5]);
      await staysFor(
        () =>
          ignores(ctx)
            .slice(before)
            .every((v) => v === false),
        120,
        () => `stays off: ${ignores(ctx)}`,
      );
      await ctx.page.keyboard.press('Escape');
      await ctx.page.waitForSelector('[role="menu"]', { state: 'detached' });
      await waitUntil(
        () => ignores(ctx).at(-1) === true,
        3000,
        () => `back to click-through: ${ignores(ctx)}`,
      );
      // One reading at the start and one after the menu; none while it was open.
      assert.equal(ctx.count('get_cursor_in_window'), 2);
    },
  },

  {
    name: 'the dock menu opens 140 px above the pointer and inside the window, with its three items',
    open: { label: 'main', answers: answersWith() },
    async run(ctx) {
      await barShown(ctx);
      const vp = ctx.page.viewportSize();
      const box = await ctx.page.locator(BAR).boundingBox();
      // The bar's own background, left of the workspace dots.
      const x = Math.round(box.x + 6);
      const y = Math.round(box.y + box.height / 2);
      await ctx.page.mouse.click(x, y, { button: 'right' });
      const menu = ctx.page.getByRole('menu', { name: 'Norvix Dock' });
      await menu.waitFor();
      await animationsEnded(menu); // measured where the opening animation ends
      const m = await menu.boundingBox();
      assert.ok(Math.abs(m.x - Math.min(x, vp.width - 200)) <= 1, `left ${m.x}`);
      assert.ok(Math.abs(m.y - Math.max(10, y - 140)) <= 1, `top ${m.y}`);
      assert.ok(m.width >= 180);
      assert.deepEqual(await menu.getByRole('menuitem').allTextContents(), [
        'Adicionar Aplicativo (.exe)...',
        'Ajustes do Dock...',
        'Gerenciar Ambientes...',
      ]);
      await menu.getByRole('menuitem', { name: 'Gerenciar Ambientes...' }).click();
      await ctx.waitForCalls('open_settings_window');
      assert.equal(await menu.count(), 0);
    },
  },

  {
    name: 'the pointer moves from an icon into its popover and brings the window to the front',
    open: {
      label: 'main',
      answers: answersWith(
        {},
        {
          list_open_windows: {
            reply: [{ id: 321, title: 'app.ts - Visual Studio Code', process_name: 'code', is_minimized: false }],
          },
        },
      ),
    },
    async run(ctx) {
      await barShown(ctx);
      await ctx.page.waitForFunction(() => document.querySelectorAll('[data-testid="running-dot"]').length === 1);
      const [ix, iy] = await centre(ctx, '[aria-label="VS Code"]');
      await ctx.page.mouse.move(ix, iy);
      const popover = ctx.page.getByRole('dialog', { name: 'app.ts - Visual Studio Code' });
      await popover.waitFor();
      const target = ctx.page.getByTitle('Clique para trazer para frente');
      const t = await target.boundingBox();
      // Walk up in small steps, across the gap between icon and popover.
      await ctx.page.mouse.move(t.x + t.width / 2, t.y + t.height / 2, { steps: 12 });
      await target.click();
      await ctx.waitForCalls('focus_window');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'focus_window').args, { hwnd: 321 });
      assert.equal(ctx.count('launch_app'), 0);
    },
  },

  {
    name: 'with auto-hide the bar waits off screen, transparent and click-through, until the edge strip is touched',
    open: { label: 'main', answers: answersWith({ auto_hide: true }) },
    async run(ctx) {
      await ctx.page.waitForSelector(BAR, { state: 'attached' });
      const vp = ctx.page.viewportSize();
      const container = ctx.page.getByTestId('bar-container');
      assert.deepEqual(await slide(container), { opacity: '0', transform: 'matrix(1, 0, 0, 1, 0, 112)' });
      const [bx, by] = await centre(ctx, '[aria-label="Terminal"]');
      // Where the bar shows when revealed, the page has nothing that takes the pointer.
      const hit = await ctx.page.evaluate(
        ([x, y]) => {
          const el = document.elementFromPoint(x, y);
          return el?.id || el?.tagName;
        },
        [bx, by - 112],
      );
      assert.ok(['root', 'BODY', 'HTML'].includes(hit), `hit ${hit}`);
      await ctx.page.mouse.move(vp.width / 2, vp.height - 4);
      // Revealed: the strip is gone and the bar's transition runs to its end.
      await ctx.page.getByTestId('hot-strip').waitFor({ state: 'detached' });
      await animationsEnded(container);
      assert.deepEqual(await slide(container), { opacity: '1', transform: 'matrix(1, 0, 0, 1, 0, 0)' });
      // Into the bar and out again: it hides.
      const [sx, sy] = await centre(ctx, '[aria-label="Terminal"]');
      assert.equal(sy, by - 112);
      await ctx.page.mouse.move(sx, sy, { steps: 4 });
      await ctx.page.mouse.move(sx, 20, { steps: 4 });
      await ctx.page.getByTestId('hot-strip').waitFor({ state: 'attached' });
      await animationsEnded(container);
      assert.equal((await slide(container)).opacity, '0');
    },
  },

  {
    name: 'dragging an icon onto another saves the new order; a foreign drop does nothing',
    open: { label: 'main', answers: answersWith() },
    async run(ctx) {
      await barShown(ctx);
      await ctx.page.dragAndDrop('[aria-label="Navegador"]', '[aria-label="Terminal"]');
      await ctx.waitForCalls('save_config');
      const saved = ctx.rec.calls
        .filter((c) => c.cmd === 'save_config')
        .map((c) => c.args.config.workspaces[0].pinned_apps.map((a) => a.id));
      assert.deepEqual(saved, [['code', 'term', 'browser']]);
      // A file dragged in from outside the page onto an icon.
      await ctx.page.evaluate(() => {
        const target = document.querySelector('[aria-label="VS Code"]');
        const dt = new DataTransfer();
        dt.items.add(new File(['x'], 'nota.txt', { type: 'text/plain' }));
        for (const type of ['dragenter', 'dragover', 'drop']) {
          target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: dt }));
        }
      });
      await staysFor(
        () => ctx.count('save_config') === 1,
        200,
        () => `one save, not ${ctx.count('save_config')}`,
      );
    },
  },

  {
    name: 'a snippet typed into a page field expands once through the real value setter',
    open: {
      label: 'main',
      answers: answersWith(
        {},
        {
          load_clipboard_library: {
            reply: {
              clips: [
                {
                  id: 'c1',
                  content: 'Abraços, Ana',
                  clip_type: 'text',
                  pinned: false,
                  timestamp: '',
                  shortcut: ';sig',
                },
                { id: 'c2', content: 'eco ;eco', clip_type: 'text', pinned: false, timestamp: '', shortcut: ';eco' },
              ],
              collections: [],
            },
          },
        },
      ),
    },
    async run(ctx) {
      await barShown(ctx);
      await ctx.page.waitForFunction(
        () => window.__NORVIX_TEST_HOOKS__.useClipboardStore.getState().clips.length === 2,
      );
      await ctx.page.evaluate(() => {
        for (const [id, marked] of [
          ['plain', false],
          ['marked', true],
        ]) {
          const input = document.createElement('textarea');
          input.id = id;
          if (marked) input.setAttribute('data-no-shortcut-expand', 'true');
          document.body.append(input);
        }
      });
      // [field, typed, value]
      for (const [id, typed, value] of [
        ['plain', 'Oi ;sig ', 'Oi Abraços, Ana '],
        ['plain', ' ;eco ', 'Oi Abraços, Ana  eco ;eco '],
        ['marked', 'Oi ;sig ', 'Oi ;sig '],
      ]) {
        await ctx.page.locator(`#${id}`).pressSequentially(typed);
        assert.equal(await ctx.page.locator(`#${id}`).inputValue(), value, `${id}: ${typed}`);
      }
    },
  },

  {
    name: 'Ctrl+Alt+2 shows the second workspace; Ctrl+Alt+3 does nothing; Ctrl+Alt+L opens the library window',
    open: { label: 'main', answers: answersWith({}, { open_clipboard_library_window: { reject: 'falhou' } }) },
    async run(ctx) {
      await barShown(ctx);
      const active = () => ctx.page.locator('[aria-pressed="true"]').getAttribute('title');
      assert.equal(await active(), 'Trabalho (Ctrl+Alt+1)');
      await ctx.page.keyboard.press('Control+Alt+2');
      await ctx.page.waitForFunction(
        () => document.querySelector('[aria-pressed="true"]')?.title === 'Pessoal (Ctrl+Alt+2)',
      );
      await ctx.page.keyboard.press('Control+Alt+3');
      await staysFor(
        async () => (await active()) === 'Pessoal (Ctrl+Alt+2)',
        120,
        () => 'the second workspace',
      );
      // A refused library window is logged, never an unhandled rejection.
      await ctx.page.keyboard.press('Control+Alt+L');
      await ctx.waitForCalls('open_clipboard_library_window');
      await waitUntil(
        () =>
          ctx.rec.console.some(
            (m) => m.type === 'error' && m.text.includes('Falha ao abrir a biblioteca de clipboard'),
          ),
        5000,
        () => 'the refusal in the log',
      );
      await staysFor(
        () => ctx.rec.pageErrors.length === 0,
        120,
        () => `no page error: ${ctx.rec.pageErrors}`,
      );
    },
  },

  {
    name: 'the active workspace dot is 16 px; the others are 10 px at 60 % opacity, and a click swaps them',
    open: { label: 'main', answers: answersWith() },
    async run(ctx) {
      await barShown(ctx);
      const group = ctx.page.getByRole('group', { name: 'Alternar Ambientes (Workspaces)' });
      const dots = () =>
        group.getByRole('button').evaluateAll((els) =>
          els.map((el) => {
            const cs = getComputedStyle(el);
            return [el.title, cs.width, cs.height, cs.opacity];
          }),
        );
      await animationsEnded(group);
      assert.deepEqual(await dots(), [
        ['Trabalho (Ctrl+Alt+1)', '16px', '16px', '1'],
        ['Pessoal (Ctrl+Alt+2)', '10px', '10px', '0.6'],
      ]);
      await group.getByRole('button', { name: 'Pessoal (Ctrl+Alt+2)' }).click();
      await ctx.page.mouse.move(0, 0);
      await waitUntil(async () => (await dots())[1][1] === '16px');
      await animationsEnded(group);
      assert.deepEqual(await dots(), [
        ['Trabalho (Ctrl+Alt+1)', '10px', '10px', '0.6'],
        ['Pessoal (Ctrl+Alt+2)', '16px', '16px', '1'],
      ]);
    },
  },

  ...[
    [
      'with a window it comes to the front',
      [{ id: 42, title: 'Google Chrome', process_name: '', is_minimized: false }],
      'focus_window',
    ],
    ['without one the application starts', [], 'launch_app'],
  ].map(([label, windows, cmd]) => ({
    name: `a clicked icon bounces once a second for 800 ms; ${label}`,
    open: { label: 'main', answers: answersWith({}, { list_open_windows: { reply: windows } }) },
    async run(ctx) {
      await barShown(ctx);
      // The click must find the window list the store holds.
      await waitUntil(
        async () => (await ctx.hooks((h) => h.useReadingsStore.getState().openWindows.length)) === windows.length,
      );
      const icon = ctx.page.getByRole('button', { name: 'Navegador' });
      const seen = await icon.evaluate(async (el) => {
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        const start = performance.now();
        el.click();
        await frame();
        const cs = getComputedStyle(el);
        const during = [cs.animationName, cs.animationDuration, cs.animationIterationCount];
        while (getComputedStyle(el).animationName !== 'none') await frame();
        return { during, lasted: performance.now() - start };
      });
      assert.deepEqual(seen.during, ['dockBounce', '1s', 'infinite']);
      assert.ok(seen.lasted >= 795, `the bounce ended after ${seen.lasted} ms`);
      await ctx.waitForCalls(cmd);
    },
  })),

  {
    name: 'separators are 1 px lines of white at 15 %, as high as 0.65 of the icon size',
    open: { label: 'main', answers: answersWith({ icon_size: 40 }) },
    async run(ctx) {
      await barShown(ctx);
      const lines = await ctx.page.getByRole('separator', { includeHidden: true }).evaluateAll((els) =>
        els.map((el) => {
          const cs = getComputedStyle(el);
          return [cs.width, cs.height, cs.backgroundColor];
        }),
      );
      // Before the applications, before the widgets and before the settings button.
      assert.deepEqual(lines, Array(3).fill(['1px', '26px', 'rgba(255, 255, 255, 0.15)']));
    },
  },

  {
    name: 'the update dot pulses cyan while a download runs, then turns emerald',
    open: {
      label: 'main',
      answers: answersWith(
        {},
        {
          check_for_updates: {
            reply: {
              current_version: '0.4.0',
              latest_version: '0.5.0',
              has_update: true,
              release_notes: '',
              download_url: 'https://example.invalid/n.dmg',
              page_url: '',
              auto_update_enabled: true,
            },
          },
          // Held until the case releases it.
          download_update_silent: () => new Promise((resolve) => (globalThis.__releaseDownload = resolve)),
        },
      ),
    },
    async run(ctx) {
      await barShown(ctx);
      const dot = ctx.page.getByRole('button', { name: 'Ajustes do Norvix Dock' }).getByRole('status');
      await dot.waitFor();
      assert.equal(await dot.getAttribute('title'), 'Nova atualização disponível');
      const look = () =>
        dot.evaluate((el) => ({
          bg: getComputedStyle(el).backgroundColor,
          anim: getComputedStyle(el).animationName,
          size: getComputedStyle(el).width,
        }));
      // The widgets' stepped pulse: without a GPU a smooth one repaints the window every frame.
      assert.deepEqual(await look(), { bg: 'rgb(34, 211, 238)', anim: 'widgetPulse', size: '10px' });
      await waitUntil(() => typeof globalThis.__releaseDownload === 'function');
      globalThis.__releaseDownload({ reply: 'ok' });
      await ctx.page.waitForFunction(
        () => document.querySelector('[role="status"]')?.title === 'Atualização pronta para reiniciar!',
      );
      assert.deepEqual(await look(), { bg: 'rgb(52, 211, 153)', anim: 'none', size: '10px' });
    },
  },

  {
    name: 'outside the shell the bar shows the sample workspaces and copies a path through the page clipboard',
    open: { label: null, permissions: ['clipboard-read', 'clipboard-write'] },
    async run(ctx) {
      await barShown(ctx);
      const names = await ctx.page
        .locator(`${BAR} button[draggable="true"]`)
        .evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
      assert.deepEqual(names, ['Navegador', 'VS Code', 'Terminal']);
      await ctx.page.getByRole('button', { name: 'Terminal' }).click({ button: 'right' });
      await ctx.page.getByRole('menuitem', { name: /Copiar caminho/ }).click();
      await waitUntil(async () => (await ctx.page.evaluate(() => navigator.clipboard.readText())) === 'wt.exe');
      assert.deepEqual(ctx.rec.calls, []);
    },
  },
  {
    name: 'the bar drops its hover border when the pointer leaves the window without a mouseleave',
    open: { label: 'main', answers: answersWith() },
    async run(ctx) {
      const bar = await barShown(ctx);
      await waitUntil(() => ctx.liveListeners().includes('cursor-moved'));
      const border = () => bar.evaluate((el) => getComputedStyle(el).borderTopColor);
      const borderIs = (want) =>
        waitUntil(
          async () => (await border()) === want,
          3000,
          () => `border ${want}`,
        );
      const [bx, by] = await centre(ctx, '[aria-label="VS Code"]');
      // Each way the window is left while the page still has the pointer over the bar: the
      // window loses the focus (the settings window took it), the shell sees the pointer outside.
      const leaves = [
        () => ctx.page.evaluate(() => window.dispatchEvent(new Event('blur'))),
        () => ctx.emit('cursor-moved', null),
      ];
      for (const leave of leaves) {
        await ctx.page.mouse.move(bx, by);
        await ctx.page.mouse.move(bx + 2, by);
        await borderIs('rgba(255, 255, 255, 0.3)');
        await leave();
        await borderIs('rgba(255, 255, 255, 0.2)');
      }
      // Back over the bar, without leaving the element, the border comes back.
      await ctx.page.mouse.move(bx + 4, by);
      await borderIs('rgba(255, 255, 255, 0.3)');
    },
  },
];
