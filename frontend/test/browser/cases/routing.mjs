// Which root each window shows, and what each root loads.
import assert from 'node:assert/strict';
import { staysFor, waitUntil } from '../rig/harness.mjs';

const BRIDGE_CHUNK = /\/assets\/(core|event)-[^/]+\.js$/;
// What the dock's bar and click-through ask on their own once the page is loaded.
const DOCK_EXTRA = ['list_open_windows', 'check_for_updates', 'get_cursor_in_window', 'set_ignore_cursor_events'];
const LOAD = {
  main: ['load_config', 'get_workspaces', 'load_clipboard_library'],
  // The settings panel also reads the displays for its picker.
  settings: ['load_config', 'get_workspaces', 'list_monitors'],
  'clipboard-library': ['load_clipboard_library'],
};

async function shownView(ctx) {
  await ctx.page.waitForSelector('[data-view]', { state: 'attached', timeout: 5000 });
  return ctx.page.getAttribute('[data-view]', 'data-view');
}

// [label (null: plain browser), query, view]
const ROUTES = [
  [null, '', 'main'],
  [null, '?view=settings', 'settings'],
  [null, '?view=clipboard-library', 'clipboard-library'],
  [null, '?view=anything', 'main'],
  ['main', '', 'main'],
  ['settings', '?view=settings', 'settings'],
  ['settings', '?view=clipboard-library', 'settings'],
  ['clipboard-library', '?view=clipboard-library', 'clipboard-library'],
  ['clipboard-library', '', 'clipboard-library'],
];

export const cases = [
  ...ROUTES.map(([label, query, view]) => ({
    name: `${label ? `window ${label}` : 'plain browser'} with "${query}" shows ${view}`,
    open: { label, query },
    async run(ctx) {
      assert.equal(await shownView(ctx), view);
      if (label === null) {
        // Outside the shell the bridge modules are never fetched.
        await staysFor(
          () => ctx.requested(BRIDGE_CHUNK).length === 0 && ctx.rec.calls.length === 0,
          100,
          () => `no bridge: ${ctx.requested(BRIDGE_CHUNK).join(', ')}; calls: ${ctx.commands().join(', ')}`,
        );
      } else {
        for (const cmd of LOAD[view]) await ctx.waitForCalls(cmd);
        const extra = view === 'main' ? DOCK_EXTRA : [];
        const seen = [...new Set(ctx.commands())];
        assert.deepEqual(seen.filter((c) => !extra.includes(c)).sort(), [...LOAD[view]].sort());
        const loads = ctx.rec.calls.filter((c) => LOAD[view].includes(c.cmd));
        assert.ok(
          loads.every((c) => JSON.stringify(c.args) === '{}'),
          'load commands take no arguments',
        );
      }
    },
  })),

  {
    name: 'the dock shows only its loading box until the settings have loaded',
    open: {
      label: 'main',
      answers: {
        // Held until the case releases it.
        load_config: () => new Promise((resolve) => (globalThis.__releaseConfig = resolve)),
      },
    },
    async run(ctx) {
      const box = ctx.page.getByText('Carregando Norvix Dock...');
      await box.waitFor();
      // Neither the box nor its backdrop takes the mouse: the point under the
      // box resolves to the page itself, so clicks pass through.
      const under = await box.evaluate((el) => {
        const r = el.getBoundingClientRect();
        const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
        return { hit: hit?.id || hit?.tagName, bg: getComputedStyle(el).backgroundColor };
      });
      assert.ok(['root', 'BODY', 'HTML'].includes(under.hit), `element under the box: ${under.hit}`);
      assert.equal(under.bg, 'rgba(0, 0, 0, 0.6)');
      globalThis.__releaseConfig({ reply: (await import('../rig/fixtures.mjs')).config() });
      await box.waitFor({ state: 'detached' });
      assert.equal(await shownView(ctx), 'main');
    },
  },

  {
    name: 'a failed settings load still ends the loading state',
    open: { label: 'main', answers: { load_config: { reject: 'falhou' }, get_workspaces: { reject: 'falhou' } } },
    async run(ctx) {
      assert.equal(await shownView(ctx), 'main');
      const errors = ctx.rec.console.filter((m) => m.type === 'error').map((m) => m.text);
      assert.ok(
        errors.some((t) => t.startsWith('Falha ao carregar configuração nativa: falhou')),
        errors.join('\n'),
      );
    },
  },

  {
    name: 'inside the shell the command module is fetched once, the event module with it',
    open: { label: 'main' },
    async run(ctx) {
      await ctx.waitForCalls('load_clipboard_library');
      const core = () => ctx.requested(/\/assets\/core-[^/]+\.js$/);
      const event = () => ctx.requested(/\/assets\/event-[^/]+\.js$/);
      await waitUntil(
        () => event().length > 0,
        5000,
        () => 'the event module',
      );
      await staysFor(
        () => core().length === 1 && event().length === 1,
        100,
        () => `each fetched once: ${[...core(), ...event()].join('\n')}`,
      );
    },
  },
];
