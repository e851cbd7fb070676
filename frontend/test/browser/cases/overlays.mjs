// Quick paste and the command palette in a real engine under the page's policy: the calculator
// without eval, focus, the clipboard and the native paste.
import assert from 'node:assert/strict';
import { waitUntil } from '../rig/harness.mjs';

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

const optionTitles = (ctx) => ctx.page.getByRole('option').allTextContents();

export const cases = [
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
  {
    name: 'quick paste keeps open without success when the native paste is refused',
    open: {
      label: 'main',
      answers: {
        ...WINDOWS,
        load_clipboard_library: library,
        paste_into_active_app: { reject: 'Falha ao colar no aplicativo ativo no macOS: x' },
      },
    },
    async run(ctx) {
      await openQuickPaste(ctx);
      await ctx.page.keyboard.press('ArrowDown');
      await ctx.page.keyboard.press('Enter');
      await ctx.waitForCalls('paste_into_active_app');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'paste_into_active_app').args, { text: 'olá' });
      await ctx.page.waitForTimeout(400);
      assert.equal(await ctx.page.getByText('Colado com Sucesso!').count(), 0);
      assert.equal(await ctx.page.getByRole('combobox').count(), 1);
    },
  },
];
