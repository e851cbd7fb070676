// Each window reloads its copy of the stores on the native events it follows.
import assert from 'node:assert/strict';
import { staysFor, waitUntil } from '../rig/harness.mjs';

async function ready(ctx, cmds) {
  for (const cmd of [cmds].flat()) await ctx.waitForCalls(cmd);
  await ctx.page.waitForSelector('[data-view]', { state: 'attached' });
}

/** Emits `event` once subscribed, then checks which commands it caused. */
async function emitAndExpect(ctx, event, expected, handlers = 1) {
  await waitUntil(
    () => ctx.liveListeners().filter((e) => e === event).length >= handlers,
    5000,
    () => `listener for ${event}`,
  );
  const before = ctx.rec.calls.length;
  assert.equal(await ctx.emit(event, { ignored: true }), handlers, `handlers for ${event}`);
  if (expected.length)
    await waitUntil(
      () => ctx.rec.calls.length >= before + expected.length,
      5000,
      () => expected.join(', '),
    );
  await staysFor(
    () => ctx.rec.calls.length === before + expected.length,
    100,
    () => `only ${expected.join(', ')}; calls: ${ctx.commands().slice(before).join(', ')}`,
  );
  // Handlers of one event run in no promised order; each one's calls keep theirs.
  const seen = ctx.commands().slice(before);
  assert.deepEqual(
    handlers === 1 ? seen : [...seen].sort(),
    handlers === 1 ? expected : [...expected].sort(),
    `commands after ${event}`,
  );
}

// [window label, event, commands the reload makes, handlers]
const RELOADS = [
  ['main', 'config-updated', ['load_config', 'get_workspaces']],
  ['main', 'clipboard-library-updated', ['load_clipboard_library']],
  ['main', 'settings-opened', []],
  // The window reloads the store; its panel reads the displays again.
  ['settings', 'settings-opened', ['load_config', 'get_workspaces', 'list_monitors'], 2],
  // The dock's saves (an application added on the bar) must not be undone by the next save here.
  ['settings', 'config-updated', ['load_config', 'get_workspaces']],
  ['settings', 'clipboard-library-updated', []],
  ['clipboard-library', 'clipboard-library-opened', ['load_clipboard_library']],
  ['clipboard-library', 'clipboard-library-updated', ['load_clipboard_library']],
  ['clipboard-library', 'config-updated', []],
];

const FIRST_LOAD = {
  main: 'load_clipboard_library',
  settings: ['get_workspaces', 'list_monitors'],
  'clipboard-library': 'load_clipboard_library',
};

// The events each root subscribes to, and nothing else.
const SUBSCRIPTIONS = {
  // The click-through loop and the bar's hover each follow the pointer.
  main: ['clipboard-library-updated', 'config-updated', 'cursor-moved', 'cursor-moved', 'global-hotkey'],
  settings: ['config-updated', 'settings-opened', 'settings-opened'],
  'clipboard-library': ['clipboard-library-opened', 'clipboard-library-updated'],
};

export const cases = [
  ...Object.entries(SUBSCRIPTIONS).map(([label, events]) => ({
    name: `window ${label} subscribes to ${events.join(' and ')}`,
    open: { label },
    async run(ctx) {
      await ready(ctx, FIRST_LOAD[label]);
      await waitUntil(
        () => ctx.liveListeners().length >= events.length,
        5000,
        () => events.join(', '),
      );
      await staysFor(
        () => ctx.liveListeners().join() === events.join(),
        100,
        () => `the listeners ${events.join(', ')}; live: ${ctx.liveListeners().join(', ')}`,
      );
    },
  })),

  ...RELOADS.map(([label, event, expected, handlers = 1]) => ({
    name: `window ${label}: ${event} ${expected.length ? `reloads with ${expected.join(' + ')}` : 'reloads nothing'}`,
    open: { label },
    async run(ctx) {
      await ready(ctx, FIRST_LOAD[label]);
      if (!expected.length) {
        // Nobody listens: once the window's own subscriptions are live, the emit reaches no handler
        // and causes no call.
        await waitUntil(
          () => ctx.liveListeners().length >= SUBSCRIPTIONS[label].length,
          5000,
          () => `the subscriptions of ${label}`,
        );
        const before = ctx.rec.calls.length;
        assert.equal(await ctx.emit(event), 0);
        await staysFor(
          () => ctx.rec.calls.length === before,
          100,
          () => `no call; calls: ${ctx.commands().slice(before).join(', ')}`,
        );
        return;
      }
      await emitAndExpect(ctx, event, expected, handlers);
    },
  })),

  {
    name: 'the dock keeps its active workspace across a settings reload',
    open: { label: 'main' },
    async run(ctx) {
      await ready(ctx, 'load_clipboard_library');
      await ctx.hooks((h) => h.useDockStore.getState().setActiveWorkspace('personal'));
      await emitAndExpect(ctx, 'config-updated', ['load_config', 'get_workspaces']);
      await waitUntil(async () => (await ctx.hooks((h) => h.useDockStore.getState().activeWorkspaceId)) === 'personal');

      // A reload whose list lacks that workspace falls back to the first one.
      ctx.answers.load_config = {
        reply: {
          theme: 'glass',
          auto_hide: false,
          bar_position: 'bottom',
          workspaces: [{ id: 'solo', name: 'Solo', color: '#000000', pinned_apps: [], widgets: [] }],
        },
      };
      await emitAndExpect(ctx, 'config-updated', ['load_config', 'get_workspaces']);
      await waitUntil(
        async () => (await ctx.hooks((h) => h.useDockStore.getState().activeWorkspaceId)) === 'solo',
        5000,
        () => 'the fallback to the first workspace',
      );
    },
  },

  {
    name: 'the library reload replaces the clips with those of the native side',
    open: { label: 'clipboard-library' },
    async run(ctx) {
      await ready(ctx, 'load_clipboard_library');
      ctx.answers.load_clipboard_library = {
        reply: {
          clips: [{ id: 'n1', content: 'novo', clip_type: 'text', pinned: false, timestamp: '11:00' }],
          collections: [],
        },
      };
      await emitAndExpect(ctx, 'clipboard-library-updated', ['load_clipboard_library']);
      const clips = await ctx.hooks((h) => h.useClipboardStore.getState().clips.map((c) => c.id));
      assert.deepEqual(clips, ['n1']);
    },
  },

  {
    // With screenshots the library is a hundred megabytes: the event's payload is the copy.
    name: "another window's saved library is taken from the event, without a second load",
    open: { label: 'clipboard-library' },
    async run(ctx) {
      await ready(ctx, 'load_clipboard_library');
      await waitUntil(
        () => ctx.liveListeners().includes('clipboard-library-updated'),
        5000,
        () => 'listener for clipboard-library-updated',
      );
      const before = ctx.rec.calls.length;
      const clip = (id) => ({ id, content: id, clip_type: 'text', pinned: false, timestamp: '11:00' });
      const clipIds = () => ctx.hooks((h) => h.useClipboardStore.getState().clips.map((c) => c.id));
      const saved = (ids, by, revision) => ({ clips: ids.map(clip), collections: [], revision, saved_by: by });
      await ctx.emit('clipboard-library-updated', saved(['n1', 'n2'], 'main', 7));
      await waitUntil(
        async () => (await clipIds()).join() === 'n1,n2',
        5000,
        () => 'the clips of the event',
      );
      // This window's own save: its copy is already the saved one, or newer.
      await ctx.emit('clipboard-library-updated', saved([], 'clipboard-library', 8));
      await staysFor(
        async () => (await clipIds()).join() === 'n1,n2',
        200,
        () => 'the copy kept',
      );
      assert.deepEqual(ctx.commands().slice(before), []);
    },
  },

  {
    name: "outside the shell a library change in another tab reloads the dock's copy",
    open: { label: null },
    async run(ctx) {
      await ctx.page.waitForSelector('[data-view="main"]', { state: 'attached' });
      const other = await ctx.context.newPage();
      await other.goto(ctx.url);
      await other.evaluate(() =>
        localStorage.setItem(
          'norvix_clipboard_library',
          JSON.stringify({
            clips: [{ id: 'tab', content: 'de outra aba', clip_type: 'text', pinned: true, timestamp: '12:00' }],
            collections: [],
          }),
        ),
      );
      await waitUntil(
        async () => (await ctx.hooks((h) => h.useClipboardStore.getState().clips[0]?.id)) === 'tab',
        5000,
        () => 'reloaded library',
      );
    },
  },
];
