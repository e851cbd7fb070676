// Accessibility audit of the views' main states with axe-core (WCAG 2.1 A and AA).
import assert from 'node:assert/strict';
import { axeViolations } from '../rig/axe.mjs';
import { CLIPBOARD_TOOLTIP, QUOTAS, clip, clipboardDock, config, docked } from '../rig/fixtures.mjs';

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

/** A dock whose workspace holds one widget of each kind. */
function everyWidget() {
  const cfg = config();
  cfg.workspaces[0].widgets = [
    'clock',
    'system-stats',
    'media-player',
    'pomodoro',
    'drop-zone',
    'weather',
    'github',
    'terminal',
    'ai-quota',
  ].map((type) => ({ id: `${type}-1`, widget_type: type, size: 'tile', title: type }));
  return {
    label: 'main',
    answers: {
      load_config: { reply: cfg },
      get_workspaces: { reply: cfg.workspaces },
      list_open_windows: { reply: [] },
      get_ai_quotas: { reply: QUOTAS },
      get_media_track: { reply: { title: 'Faixa', artist: 'Artista', is_playing: true, progress_percent: 40 } },
      get_system_metrics: {
        reply: { cpu_usage: 30, memory_used_mb: 8000, memory_total_mb: 16000, memory_percentage: 50 },
      },
    },
  };
}

/** Files dropped on the drop zone's tile, as the file manager drops them. */
function dropFiles(tile, count) {
  return tile.evaluate((el, count) => {
    const transfer = new DataTransfer();
    for (let i = 0; i < count; i++) transfer.items.add(new File(['x'], `arquivo-${i + 1}.txt`));
    for (const type of ['dragover', 'drop']) {
      el.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
    }
  }, count);
}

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
  {
    name: "audit: the bar with every widget, and each widget's popover",
    open: everyWidget(),
    async run(ctx) {
      await ctx.waitForCalls('get_ai_quotas');
      await ctx.page.locator('button[title^="Cotas de IA:"]').waitFor();
      await clean(ctx, 'the bar with every widget');
      // Enough files that the shelf's list scrolls.
      await dropFiles(ctx.page.locator('button[title="Solte arquivos aqui para guardar temporariamente"]'), 12);
      for (const [tile, popover] of [
        ['button[title="Clique para abrir o calendário"]', 'Calendário'],
        ['button[title^="Clima em "]', 'Previsão 5 Dias'],
        ['button[title^="12 arquivo"]', 'Prateleira de Arquivos'],
        ['button[title^="Cotas de IA:"]', 'Cotas de IA & Modelos'],
      ]) {
        // A popover closes only by its own tile.
        await ctx.page.locator(tile).click();
        const dialog = ctx.page.getByRole('dialog', { name: popover });
        await dialog.waitFor();
        await clean(ctx, `the popover "${popover}"`);
        await ctx.page.locator(tile).click();
        await dialog.waitFor({ state: 'detached' });
      }
    },
  },
];
