// The settings window in a real engine under the page's policy: what each control sends.
import assert from 'node:assert/strict';
import { staysFor, waitUntil } from '../rig/harness.mjs';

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

const MONITORS = [
  { index: 0, name: 'Tela 1 (HDMI-1)', width: 1920, height: 1080, is_current: true },
  { index: 1, name: 'Tela 2 (DP-1)', width: 2560, height: 1440, is_current: false },
];

const saves = (ctx) => ctx.argsOf('save_config').map((a) => a.config);

/** The settings window, loaded: its controls are enabled. */
async function loaded(ctx) {
  await ctx.waitForCalls('get_workspaces');
  await ctx.waitForCalls('list_monitors');
  await ctx.page
    .getByRole('button', { name: /Cyber Neon/ })
    .and(ctx.page.locator(':enabled'))
    .waitFor();
}

const open = (answers = {}) => ({ label: 'settings', answers: { list_monitors: { reply: MONITORS }, ...answers } });

export const cases = [
  {
    name: 'settings: controls stay disabled until the first load has answered, then a click saves the loaded workspaces',
    open: open({ load_config: () => new Promise((resolve) => (globalThis.__releaseSettings = resolve)) }),
    async run(ctx) {
      const neon = ctx.page.getByRole('button', { name: /Cyber Neon/ });
      await neon.waitFor();
      assert.equal(await neon.isDisabled(), true);
      await neon.click({ force: true });
      await staysFor(
        () => saves(ctx).length === 0,
        100,
        () => `no save: ${JSON.stringify(saves(ctx))}`,
      );
      globalThis.__releaseSettings({ reply: (await import('../rig/fixtures.mjs')).config() });
      await loaded(ctx);
      await neon.click();
      await ctx.waitForCalls('save_config');
      const [config] = saves(ctx);
      assert.deepEqual(Object.keys(config), SAVED_KEYS);
      assert.equal(config.theme, 'neon');
      assert.deepEqual(
        config.workspaces.map((w) => w.id),
        ['work', 'personal'],
      );
    },
  },

  {
    name: 'settings: the size range sends a number; each step saves',
    open: open(),
    async run(ctx) {
      await loaded(ctx);
      const range = ctx.page.getByRole('slider', { name: 'Tamanho dos Ícones' });
      await range.focus();
      await ctx.page.keyboard.press('ArrowRight');
      await ctx.page.keyboard.press('ArrowRight');
      await ctx.waitForCalls('save_config', 2);
      assert.deepEqual(
        saves(ctx).map((c) => c.icon_size),
        [50, 52],
      );
      assert.ok(saves(ctx).every((c) => JSON.stringify(Object.keys(c)) === JSON.stringify(SAVED_KEYS)));
    },
  },

  {
    name: 'settings: the display picker selects the current display and places the dock on the chosen one',
    open: open(),
    async run(ctx) {
      await loaded(ctx);
      const second = ctx.page.getByRole('button', { name: /Tela 2 \(DP-1\)/ });
      assert.equal(
        await ctx.page.getByRole('button', { name: /Tela 1 \(HDMI-1\)/ }).getAttribute('aria-pressed'),
        'true',
      );
      assert.match(await second.textContent(), /2560x1440/);
      await second.click();
      await ctx.page.getByRole('button', { name: 'Superior' }).click();
      await ctx.waitForCalls('position_dock_window', 3);
      assert.deepEqual(ctx.argsOf('position_dock_window'), [
        { position: 'bottom', monitorIndex: 1 },
        { position: 'top', monitorIndex: null },
        { position: 'top', monitorIndex: 1 },
      ]);
      assert.deepEqual(
        saves(ctx).map((c) => c.bar_position),
        ['top'],
      );
    },
  },

  {
    name: 'settings: the recorder takes real key presses; "+" keeps it waiting and Escape leaves the old value',
    open: open(),
    async run(ctx) {
      await loaded(ctx);
      await ctx.page.getByRole('tab', { name: 'Atalhos' }).click();
      const palette = ctx.page.getByRole('listitem', { name: 'Command Palette (Spotlight)' });
      await palette.getByRole('button', { name: 'Ctrl+Alt+P' }).click();
      await ctx.page.keyboard.press('Control+Alt+Shift+Equal');
      await ctx.page.keyboard.press('Shift+KeyJ');
      await ctx.waitForCalls('save_config');
      assert.equal(saves(ctx)[0].shortcuts.command_palette, 'Ctrl+Alt+J');
      await palette.getByRole('button', { name: 'Ctrl+Alt+J' }).waitFor();
      await ctx.page.getByText('Atalho global atualizado e registrado no Windows imediatamente!').waitFor();

      await palette.getByRole('button', { name: 'Ctrl+Alt+J' }).click();
      await ctx.page.keyboard.press('Escape');
      await ctx.page.keyboard.press('KeyQ');
      await staysFor(
        () => saves(ctx).length === 1,
        100,
        () => `one save, not ${saves(ctx).length}`,
      );
    },
  },

  {
    name: 'settings: a refused start at login keeps the switch and shows the native message',
    open: open({ set_autostart: { reject: 'Falha ao gravar LaunchAgent no macOS: Permission denied (os error 13)' } }),
    async run(ctx) {
      await loaded(ctx);
      const sw = ctx.page.getByRole('switch', { name: 'Iniciar com o Windows' });
      await sw.click();
      await ctx.page
        .getByRole('alert')
        .getByText('Falha ao gravar LaunchAgent no macOS: Permission denied (os error 13)')
        .waitFor();
      assert.equal(await sw.getAttribute('aria-checked'), 'false');
      assert.deepEqual(saves(ctx), []);
    },
  },

  {
    name: 'settings: an offered update shows its notes as text and installs on request',
    open: open({
      check_for_updates: {
        reply: {
          current_version: '0.4.0',
          latest_version: '0.5.0',
          has_update: true,
          release_notes: '<img src=x onerror=alert(1)>\nLinha 2',
          download_url: 'https://updates.example/n.dmg',
          page_url: '',
          auto_update_enabled: true,
        },
      },
      download_update_silent: { reply: 'ok' },
      install_update: { reject: 'Assinatura inválida' },
    }),
    async run(ctx) {
      await loaded(ctx);
      await ctx.page.getByRole('tab', { name: 'Atualizações' }).click();
      await ctx.page.getByText('v0.4.0').waitFor();
      assert.equal(await ctx.page.getByText('Atualizado').count(), 0);
      await ctx.page.getByRole('button', { name: 'Buscar Atualizações' }).click();
      await ctx.page.getByText('Nova versão disponível!').waitFor();
      const notes = ctx.page.getByText('Linha 2', { exact: false });
      assert.equal(await notes.evaluate((el) => el.querySelector('img')), null);
      assert.equal(await notes.innerText(), '<img src=x onerror=alert(1)>\nLinha 2');
      await ctx.page.getByRole('button', { name: 'Atualizar e Reiniciar Agora' }).click();
      await ctx.page.getByRole('alert').getByText('Assinatura inválida').waitFor();
      assert.deepEqual(ctx.argsOf('install_update'), [{ downloadUrl: 'https://updates.example/n.dmg' }]);
      await waitUntil(async () => ctx.page.getByRole('button', { name: 'Atualizar e Reiniciar Agora' }).isEnabled());
    },
  },

  {
    name: 'settings: the close button hides the window',
    open: open(),
    async run(ctx) {
      await loaded(ctx);
      await ctx.page.getByRole('button', { name: 'Fechar' }).click();
      await ctx.waitForCalls('close_settings_window');
    },
  },
];
