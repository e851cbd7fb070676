// Browser storage: where the page keeps its records outside the shell, and
// inside it when the native side refuses a save or a load.
import assert from 'node:assert/strict';
import { waitUntil } from '../rig/harness.mjs';

const SAVED_KEYS = [
  'theme',
  'bar_position',
  'auto_hide',
  'icon_size',
  'autostart',
  'github_username',
  'weather_city',
  'pomodoro_minutes',
  'shortcuts',
  'workspaces',
];

const stored = (ctx, key) => ctx.page.evaluate((k) => localStorage.getItem(k), key);
const loaded = (ctx) =>
  waitUntil(
    async () => (await ctx.hooks((h) => h.useDockStore.getState().isLoading)) === false,
    5000,
    () => 'settings loaded',
  );
const libraryLoaded = (ctx) =>
  waitUntil(
    async () => (await ctx.hooks((h) => h.useClipboardStore.getState().isLoaded)) === true,
    5000,
    () => 'library loaded',
  );

export const cases = [
  {
    name: 'outside the shell settings survive a reload through browser storage',
    open: { label: null },
    async run(ctx) {
      await loaded(ctx);
      await ctx.hooks((h) => {
        const s = h.useDockStore.getState();
        s.setActiveWorkspace('personal');
        s.setTheme('neon');
        s.toggleWidget('clock', 'Relógio');
      });
      await waitUntil(
        async () =>
          JSON.parse((await stored(ctx, 'norvix_dock_config')) ?? '{}').workspaces?.[1]?.widgets?.length === 5,
      );
      const saved = JSON.parse(await stored(ctx, 'norvix_dock_config'));
      assert.deepEqual(Object.keys(saved), SAVED_KEYS);
      assert.equal(saved.theme, 'neon');

      await ctx.reload();
      await loaded(ctx);
      const state = await ctx.hooks((h) => {
        const s = h.useDockStore.getState();
        return {
          theme: s.theme,
          ids: s.workspaces.map((w) => w.id),
          widgets: s.workspaces[1].widgets.map((w) => w.widget_type),
        };
      });
      assert.deepEqual(state, {
        theme: 'neon',
        ids: ['work', 'personal'],
        widgets: ['terminal', 'weather', 'media-player', 'drop-zone', 'clock'],
      });
    },
  },

  {
    name: 'outside the shell a copied text reaches the library and survives a reload',
    open: { label: null, permissions: ['clipboard-read', 'clipboard-write'] },
    async run(ctx) {
      await libraryLoaded(ctx);
      await ctx.page.bringToFront();
      await ctx.page.evaluate(() => navigator.clipboard.writeText('  docker compose up  '));
      await ctx.hooks((h) => h.useClipboardStore.getState().syncSystemClipboard());
      const library = JSON.parse(await stored(ctx, 'norvix_clipboard_library'));
      const first = library.clips.find((c) => !c.pinned && !c.shortcut);
      assert.equal(first.content, 'docker compose up');
      assert.equal(first.clip_type, 'code');
      assert.match(first.timestamp, /^\d\d:\d\d$/);

      await ctx.reload();
      await libraryLoaded(ctx);
      const contents = await ctx.hooks((h) => h.useClipboardStore.getState().clips.map((c) => c.content));
      assert.ok(contents.includes('docker compose up'), contents.join(' | '));
      // The sample library came along: pinned welcome clip first.
      assert.match(contents[0], /^Olá! Seja muito bem-vindo ao Norvix Dock\./);
    },
  },

  {
    name: 'inside the shell a refused save is kept in browser storage and read back when loading fails',
    open: {
      label: 'main',
      answers: {
        save_config: { reject: 'Falha ao salvar arquivo de configuração: disco cheio' },
        save_clipboard_library: { reject: 'Falha ao salvar biblioteca de clipboard: disco cheio' },
      },
    },
    async run(ctx) {
      await loaded(ctx);
      await libraryLoaded(ctx);
      await ctx.hooks((h) => {
        h.useDockStore.getState().setWeatherCity('Manaus');
        return h.useClipboardStore.getState().addCustomClip({ content: 'assinatura', shortcut: ';sig' });
      });
      await waitUntil(async () => (await stored(ctx, 'norvix_dock_config')) !== null);
      assert.equal(JSON.parse(await stored(ctx, 'norvix_dock_config')).weather_city, 'Manaus');
      assert.equal(JSON.parse(await stored(ctx, 'norvix_clipboard_library')).clips[0].shortcut, ';sig');
      const errors = ctx.rec.console.filter((m) => m.type === 'error').map((m) => m.text);
      assert.ok(
        errors.some((t) => t.startsWith('Falha ao salvar configuração nativa: Falha ao salvar arquivo')),
        errors.join('\n'),
      );

      ctx.answers.load_config = { reject: 'ilegível' };
      ctx.answers.load_clipboard_library = { reject: 'ilegível' };
      await ctx.reload();
      await loaded(ctx);
      await libraryLoaded(ctx);
      assert.equal(await ctx.hooks((h) => h.useDockStore.getState().weatherCity), 'Manaus');
      assert.equal(await ctx.hooks((h) => h.useClipboardStore.getState().clips[0].content), 'assinatura');
    },
  },

  {
    name: 'unreadable stored records are logged and the samples are shown',
    open: { label: null, seed: { norvix_dock_config: '{broken', norvix_clipboard_library: 'nope' } },
    async run(ctx) {
      await loaded(ctx);
      await libraryLoaded(ctx);
      const errors = ctx.rec.console.filter((m) => m.type === 'error').map((m) => m.text);
      assert.ok(
        errors.some((t) => t.startsWith('Erro ao ler do LocalStorage:')),
        errors.join('\n'),
      );
      assert.ok(
        errors.some((t) => t.startsWith('Erro ao ler biblioteca de clipboard do LocalStorage:')),
        errors.join('\n'),
      );
      const ids = await ctx.hooks((h) => h.useDockStore.getState().workspaces.map((w) => w.id));
      assert.deepEqual(ids, ['work', 'personal']);
    },
  },
];
