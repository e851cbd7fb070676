// Quick paste and the command palette in a real engine under the page's policy: the calculator
// without eval, focus, the clipboard and the native paste.
import assert from 'node:assert/strict';
import { HEBREW, HEBREW_FIRST, firstWordShown } from '../rig/bidi.mjs';
import { clip, pngDataUrl } from '../rig/fixtures.mjs';
import { staysFor, waitUntil } from '../rig/harness.mjs';

const CLIPS = [
  {
    id: 'clip-build',
    content: 'npm run build',
    clip_type: 'code',
    pinned: true,
    timestamp: '09:00',
    shortcut: ';build',
  },
  { id: 'clip-1', content: 'olá', clip_type: 'text', pinned: false, timestamp: '10:00' },
];
const library = { reply: { clips: CLIPS, collections: [] } };
// The bar matches pinned apps against the open windows: give it a list.
const WINDOWS = { list_open_windows: { reply: [] } };

async function docked(ctx) {
  await ctx.waitForCalls('load_clipboard_library');
  await ctx.page.waitForSelector('[data-view=main]', { state: 'attached' });
}

/** Presses an overlay's accelerator on the dock and waits for its search field to hold the focus. */
async function openOverlay(ctx, keys, field) {
  await docked(ctx);
  await ctx.page.keyboard.press(keys);
  await field.waitFor();
  await waitUntil(
    () => field.evaluate((el) => document.activeElement === el),
    2000,
    () => `${keys}: field focused`,
  );
  return field;
}

const openPalette = (ctx) => openOverlay(ctx, 'Control+Alt+KeyP', ctx.page.getByRole('combobox'));
// Quick paste focuses its field 40 ms after opening.
const openQuickPaste = (ctx) =>
  openOverlay(
    ctx,
    'Control+Alt+KeyV',
    ctx.page.getByPlaceholder('Quick Paste: busque texto, OCR em imagens ou digite ;atalho + espaço...'),
  );

// A library of years: 10,000 clips, half pinned and half snippets (the history keeps both).
const BIG = Array.from({ length: 10000 }, (_, i) => ({
  id: `clip-big-${i + 1}`,
  content: `clip número ${i + 1}`,
  clip_type: 'text',
  pinned: i < 5000,
  timestamp: '10:00',
  ...(i < 5000 ? {} : { shortcut: `;s${i + 1}` }),
}));
const bigLibrary = { reply: { clips: BIG, collections: [] } };

/** The option's centre is the option itself on screen: rendered, in view, not covered. */
const onScreen = (option) =>
  option.evaluate((el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!hit && el.contains(hit);
  });

const optionTitles = (ctx) => ctx.page.getByRole('option').allTextContents();

// The library's first load held until the case lets it answer; any later load never answers, as
// one queued behind a library of screenshots being read.
function heldFirstLoad(clips) {
  let release = () => undefined;
  const held = new Promise((resolve) => (release = resolve));
  let loads = 0;
  return {
    release: () => release(),
    answer: () => (++loads === 1 ? held.then(() => ({ reply: { clips, collections: [] } })) : new Promise(() => {})),
  };
}
const screenshotLoad = heldFirstLoad([
  clip('shot', {
    clip_type: 'image',
    content: '/tmp/norvix-clips/shot.png',
    dimensions: '1600x1000',
    image_preview: pngDataUrl(1600, 1000),
  }),
]);

export const cases = [
  {
    name: "quick paste opened while the library's first load is on its way shows the selected picture from that load",
    open: { label: 'main', answers: { ...WINDOWS, load_clipboard_library: screenshotLoad.answer } },
    async run(ctx) {
      await openQuickPaste(ctx);
      screenshotLoad.release();
      await ctx.page.locator('[role=dialog] img[src^="data:image/"]').waitFor({ timeout: 5000 });
      assert.equal(ctx.rec.calls.filter((c) => c.cmd === 'load_clipboard_library').length, 1);
    },
  },
  {
    name: 'the palette computes under the policy and copies the result to the clipboard',
    open: { label: 'main', answers: WINDOWS, permissions: ['clipboard-read', 'clipboard-write'] },
    async run(ctx) {
      await openPalette(ctx);
      await ctx.page.keyboard.type('2**0.5');
      await ctx.page.getByText('= 1.4142135623730951').waitFor();
      assert.match((await optionTitles(ctx))[0], /^= 1\.4142135623730951/);
      await ctx.page.keyboard.press('Enter');
      await ctx.page.getByRole('combobox').waitFor({ state: 'detached' });
      assert.equal(await ctx.page.evaluate(() => navigator.clipboard.readText()), '1.4142135623730951');
    },
  },
  {
    name: 'the palette runs an application of the active workspace through launch_app',
    open: { label: 'main', answers: WINDOWS },
    async run(ctx) {
      await openPalette(ctx);
      await ctx.page.keyboard.type('terminal');
      await ctx.page.getByRole('option', { name: /Terminal/ }).waitFor();
      await ctx.page.keyboard.press('Enter');
      await ctx.waitForCalls('launch_app');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'launch_app').args, { path: 'wt.exe' });
    },
  },
  {
    name: 'quick paste pastes a typed shortcut at once and reports success',
    open: { label: 'main', answers: { ...WINDOWS, load_clipboard_library: library } },
    async run(ctx) {
      await openQuickPaste(ctx);
      await ctx.page.keyboard.type(';BUILD ');
      await ctx.waitForCalls('paste_into_active_app');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'paste_into_active_app').args, { text: 'npm run build' });
      await ctx.page.getByText('Colado com Sucesso!').waitFor();
      await ctx.page.getByRole('combobox').waitFor({ state: 'detached' });
    },
  },
  // A refused paste, refused at once or only after a wait: no success is shown before the reply,
  // and then the failure in its place with quick paste still open.
  ...[
    {
      name: 'quick paste keeps open without success when the native paste is refused',
      failed: 'Falha ao colar no aplicativo ativo no macOS: x',
      held: false,
    },
    {
      name: 'quick paste shows no success until the paste has replied, and then the failure in its place',
      failed: 'Falha ao colar no aplicativo ativo no macOS: osascript: xdotool is not installed',
      held: true,
    },
  ].map(({ name, failed, held }) => ({
    name,
    open: {
      label: 'main',
      answers: {
        ...WINDOWS,
        load_clipboard_library: library,
        // A held paste waits until the case releases it, as the native side holds it until the keystroke.
        paste_into_active_app: held
          ? () => new Promise((resolve) => (globalThis.__releasePaste = resolve))
          : { reject: failed },
      },
    },
    async run(ctx) {
      await openQuickPaste(ctx);
      await ctx.page.keyboard.press('ArrowDown');
      await ctx.page.keyboard.press('Enter');
      if (held) {
        await waitUntil(() => typeof globalThis.__releasePaste === 'function');
        await staysFor(
          async () => (await ctx.page.getByText('Colado com Sucesso!').count()) === 0,
          300,
          () => 'no success while the paste is under way',
        );
        globalThis.__releasePaste({ reject: failed });
      }
      await ctx.waitForCalls('paste_into_active_app');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'paste_into_active_app').args, { text: 'olá' });
      const shown = ctx.page.getByRole('alert');
      await shown.waitFor();
      assert.equal(await shown.textContent(), failed);
      // Where the success mark would have shown: beside the paste button, quick paste still open.
      assert.equal(await ctx.page.getByRole('button', { name: 'Colar no Aplicativo Ativo' }).count(), 1);
      await staysFor(
        async () =>
          (await ctx.page.getByText('Colado com Sucesso!').count()) === 0 &&
          (await ctx.page.getByRole('combobox').count()) === 1,
        400,
        () => 'the failure shown, no success, quick paste still open',
      );
      delete globalThis.__releasePaste;
    },
  })),
  {
    name: 'quick paste over 10,000 clips renders only what is on screen and pastes the 9,000th after scrolling to it',
    open: { label: 'main', answers: { ...WINDOWS, load_clipboard_library: bigLibrary } },
    async run(ctx) {
      await openQuickPaste(ctx);
      await ctx.page.getByRole('option', { name: /clip número 1\b/ }).waitFor();
      assert.ok((await ctx.page.getByRole('option').count()) < 60);
      // Scrolls the list to the 9,000th row, as dragging its scrollbar there would.
      const list = ctx.page.getByRole('listbox');
      const target = ctx.page.getByRole('option', { name: /clip número 9000\b/ });
      await waitUntil(
        async () => {
          if ((await target.count()) === 1 && (await onScreen(target))) return true;
          await list.evaluate((el) => {
            const rowHeight = el.firstElementChild.getBoundingClientRect().height;
            el.parentElement.scrollTop = 8999 * rowHeight - 100;
          });
          return false;
        },
        10000,
        () => 'the 9,000th clip scrolled into view',
      );
      assert.ok((await ctx.page.getByRole('option').count()) < 60);
      await target.click();
      await ctx.waitForCalls('paste_into_active_app');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'paste_into_active_app').args, {
        text: 'clip número 9000',
      });
    },
  },
  {
    name: 'quick paste over 10,000 clips: Up wraps to the last clip, shows it and Enter pastes it',
    open: { label: 'main', answers: { ...WINDOWS, load_clipboard_library: bigLibrary } },
    async run(ctx) {
      const field = await openQuickPaste(ctx);
      await ctx.page.getByRole('option', { name: /clip número 1\b/ }).waitFor();
      await ctx.page.keyboard.press('ArrowUp');
      const last = ctx.page.getByRole('option', { name: /clip número 10000\b/ });
      await waitUntil(
        async () => (await last.count()) === 1 && (await onScreen(last)),
        5000,
        () => 'the last clip in view',
      );
      assert.equal(await last.getAttribute('aria-selected'), 'true');
      assert.equal(await field.getAttribute('aria-activedescendant'), await last.getAttribute('id'));
      await ctx.page.keyboard.press('Enter');
      await ctx.waitForCalls('paste_into_active_app');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'paste_into_active_app').args, {
        text: 'clip número 10000',
      });
    },
  },
  {
    name: "quick paste: a right-to-left clip's row and preview show its first word",
    open: {
      label: 'main',
      answers: {
        ...WINDOWS,
        load_clipboard_library: {
          reply: {
            clips: [clip('he', { content: HEBREW, pinned: true, timestamp: '10:00' })],
            collections: [],
          },
        },
      },
    },
    async run(ctx) {
      await openQuickPaste(ctx);
      const row = ctx.page.getByRole('option').first().locator('span[dir]');
      await row.waitFor();
      assert.deepEqual(await firstWordShown(row, HEBREW_FIRST), { direction: 'rtl', shown: true });
      const preview = ctx.page.locator('div[dir]').filter({ hasText: HEBREW_FIRST }).first();
      assert.equal(await preview.evaluate((el) => getComputedStyle(el).direction), 'rtl');
    },
  },
];
