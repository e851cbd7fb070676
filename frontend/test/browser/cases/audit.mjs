// Accessibility audit of the views' main states with axe-core (WCAG 2.1 A and AA).
import assert from 'node:assert/strict';
import { axeViolations } from '../rig/axe.mjs';
import { CLIPBOARD_TOOLTIP, clip, clipboardDock, docked } from '../rig/fixtures.mjs';

const SETTINGS_TABS = ['Aparência', 'Ambientes', 'Widgets', 'Atalhos', 'Segurança', 'Atualizações'];

const clips = [
  clip('a', { shortcut: ';a', collection_id: 'c' }),
  clip('b', { pinned: true }),
  clip('img', {
    clip_type: 'image',
    content: '/tmp/norvix-clips/img.png',
    wsl_path: '/tmp/norvix-clips/img.png',
    windows_path: '/tmp/norvix-clips/img.png',
    dimensions: '640x480',
    ocr_text: 'Total 42',
  }),
];

/** A dock with 30 pinned applications (the palette's list scrolls) and the clipboard widget. */
function dock() {
  const page = clipboardDock({ clips });
  const { reply } = page.answers.load_config;
  reply.workspaces[0].pinned_apps = Array.from({ length: 30 }, (_, i) => ({
    id: `app-${i}`,
    name: `Aplicativo ${i + 1}`,
    exec_path: `app${i}.exe`,
    icon_name: 'Terminal',
    is_running: false,
  }));
  page.answers.get_workspaces = { reply: reply.workspaces };
  return page;
}

async function clean(ctx, state) {
  const found = await axeViolations(ctx.page);
  assert.deepEqual(found, [], `${state}: ${JSON.stringify(found, null, 1)}`);
}

const library = {
  label: 'clipboard-library',
  answers: {
    load_clipboard_library: { reply: { clips, collections: [{ id: 'c', name: 'Coleção', color: '#06B6D4' }] } },
  },
};

export const cases = [
  {
    name: 'audit: the bar, the palette, quick paste and the clipboard popover',
    open: dock(),
    async run(ctx) {
      await docked(ctx);
      await clean(ctx, 'the bar');
      for (const [keys, state] of [
        ['Control+Alt+KeyP', 'the palette'],
        ['Control+Alt+KeyV', 'quick paste'],
      ]) {
        await ctx.page.keyboard.press(keys);
        const dialog = ctx.page.getByRole('dialog');
        await dialog.getByRole('option').first().waitFor();
        await clean(ctx, state);
        await ctx.page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
      }
      await ctx.page.getByRole('button', { name: CLIPBOARD_TOOLTIP }).click();
      await ctx.page.getByRole('dialog', { name: 'Clipboard Inteligente' }).getByRole('listitem').first().waitFor();
      await clean(ctx, 'the clipboard popover');
    },
  },
  {
    name: 'audit: the library window, with and without the snippet dialog',
    open: library,
    async run(ctx) {
      await ctx.page.getByRole('region', { name: 'Timeline' }).getByText('texto a').waitFor();
      await clean(ctx, 'the library');
      await ctx.page.getByRole('button', { name: 'Novo Snippet / ;Atalho' }).click();
      await ctx.page.getByRole('dialog', { name: 'Criar Novo Snippet ou Inline Shortcut (;atalho)' }).waitFor();
      await clean(ctx, 'the snippet dialog');
    },
  },
  {
    name: 'audit: each settings tab',
    open: { label: 'settings' },
    async run(ctx) {
      await ctx.waitForCalls('get_workspaces');
      for (const tab of SETTINGS_TABS) {
        await ctx.page.getByRole('tab', { name: tab }).click();
        await ctx.page.getByRole('tabpanel').waitFor();
        await clean(ctx, `the settings tab "${tab}"`);
      }
    },
  },
];
