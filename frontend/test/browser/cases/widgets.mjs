// The bar's widgets in a real engine: a file drop, the media keys, the contributions grid and the
// quota panel, each on a workspace that holds only that widget.
import assert from 'node:assert/strict';
import { staysFor, waitUntil } from '../rig/harness.mjs';
import { QUOTAS, config } from '../rig/fixtures.mjs';

const workspaceWith = (...types) => {
  const c = config();
  c.workspaces[0].widgets = types.map((t, i) => ({ id: `${t}-${i}`, widget_type: t, size: 'tile', title: t }));
  return c;
};

/** The main window with `config`; the native side answers an empty window list. */
const openWith = (cfg, answers = {}) => ({
  label: 'main',
  answers: { load_config: { reply: cfg }, list_open_windows: { reply: [] }, ...answers },
});

const track = (title, is_playing = true) => ({ title, artist: 'Artista', is_playing, progress_percent: 50 });

const grid = (level) =>
  Array.from({ length: 9 }, (_, w) => [0, 1, 2, 3].map((d) => ((w * 4 + d) % 5 === 0 ? level : 0)));

// The statistics reading the scripted shell answers; a case changes it.
let metricsNow = null;

/** Waits for the element that `selector` names and answers it. */
async function shown(ctx, selector) {
  const el = ctx.page.locator(selector).first();
  await el.waitFor({ state: 'visible', timeout: 5000 });
  return el;
}

export const cases = [
  {
    name: 'widgets: files dropped on the drop zone go to the shelf, by name and size only',
    open: openWith(workspaceWith('drop-zone')),
    async run(ctx) {
      const tile = await shown(ctx, 'button[title="Solte arquivos aqui para guardar temporariamente"]');
      // Files made in the page, carried by a synthetic drag: over the tile, then dropped on it.
      const fire = (type) =>
        tile.evaluate((el, type) => {
          const transfer = new DataTransfer();
          if (type === 'drop') {
            transfer.items.add(new File(['x'.repeat(1536)], 'notas.txt', { type: 'text/plain' }));
            transfer.items.add(new File([new Uint8Array(3 * 1048576)], 'vídeo.mp4'));
          }
          // dispatchEvent answers false when the page prevented the default handling.
          return el.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
        }, type);
      assert.equal(await fire('dragover'), false);
      await shown(ctx, 'button[data-dragging="true"]');
      assert.equal(await fire('drop'), false);
      await shown(ctx, 'button[title="2 arquivo(s) na prateleira. Clique para ver."]');
      assert.equal(await ctx.page.locator('button[title^="2 arquivo"]').textContent(), 'Pronto2');

      await ctx.page.click('button[title^="2 arquivo"]');
      const shelf = await shown(ctx, '[role="dialog"][aria-label="Prateleira de Arquivos"]');
      const rows = await shelf.locator('li').allTextContents();
      assert.deepEqual(rows, ['notas.txt1.5 KB', 'vídeo.mp43.0 MB']);
      // Nothing was read or sent: no command carries the files.
      assert.ok(!JSON.stringify(ctx.rec.calls).includes('notas.txt'));

      await shelf.locator('button', { hasText: 'Explorador' }).click();
      await ctx.waitForCalls('launch_app');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'launch_app').args, { path: 'explorer.exe' });
      await shelf.locator('button', { hasText: 'Limpar' }).click();
      assert.equal(await shelf.locator('li').textContent(), 'Nenhum arquivo guardado no momento.');
    },
  },

  {
    name: 'widgets: the media buttons send their commands; skipping reads the track again',
    open: openWith(workspaceWith('media-player'), { get_media_track: { reply: track('Primeira') } }),
    async run(ctx) {
      await shown(ctx, '[title="Primeira - Artista"]');
      const sent = () => ctx.rec.calls.filter((c) => c.cmd === 'send_media_command').map((c) => c.args.command);

      ctx.answers.get_media_track = { reply: track('Seguinte') };
      const before = ctx.count('get_media_track');
      await ctx.page.click('button[aria-label="Próxima"]');
      await shown(ctx, '[title="Seguinte - Artista"]');
      assert.ok(ctx.count('get_media_track') > before);
      const order = ctx.commands().slice(ctx.commands().indexOf('send_media_command'));
      assert.deepEqual(order.slice(0, 2), ['send_media_command', 'get_media_track']);

      ctx.answers.get_media_track = { reply: track('Anterior') };
      await ctx.page.click('button[aria-label="Anterior"]');
      await shown(ctx, '[title="Anterior - Artista"]');

      const reads = ctx.count('get_media_track');
      await ctx.page.click('button[aria-label="Pausar"]');
      await shown(ctx, 'button[aria-label="Reproduzir"]');
      await waitUntil(() => sent().length === 3);
      assert.deepEqual(sent(), ['next', 'prev', 'play_pause']);
      await staysFor(
        () => ctx.count('get_media_track') === reads,
        200,
        () => 'play/pause not reading the track',
      );
    },
  },

  {
    name: 'widgets: the contributions grid shows the native answer for the user without its "@"',
    open: openWith(
      { ...workspaceWith('github'), github_username: '@ana-dev' },
      { get_github_contributions: { reply: { total_contributions: 1234, weeks: grid(4), username: 'ana-dev' } } },
    ),
    async run(ctx) {
      const link = await shown(ctx, 'a[title="GitHub: @ana-dev | 1234 contribuições no último ano"]');
      assert.deepEqual(ctx.rec.calls.find((c) => c.cmd === 'get_github_contributions').args, { username: 'ana-dev' });
      assert.equal(await link.getAttribute('href'), 'https://github.com/ana-dev');
      assert.equal(await link.locator('[data-figure="total"]').textContent(), '1.234');
      const levels = await link.locator('[data-level]').evaluateAll((els) => els.map((e) => Number(e.dataset.level)));
      assert.deepEqual(levels, grid(4).flat());
      // Level 4 glows; level 0 is the faint square.
      const look = await link
        .locator('[data-level]')
        .evaluateAll((els) => els.slice(0, 2).map((e) => getComputedStyle(e).boxShadow !== 'none'));
      assert.deepEqual(look, [true, false]);
    },
  },

  {
    name: 'widgets: a refused contributions request keeps the empty grid, never the sample',
    open: openWith(
      { ...workspaceWith('github'), github_username: 'nome_invalido' },
      { get_github_contributions: { reject: 'Nome de usuário GitHub inválido' } },
    ),
    async run(ctx) {
      await ctx.waitForCalls('get_github_contributions');
      await waitUntil(() =>
        ctx.rec.console.some((m) => m.text.startsWith('Erro ao carregar contribuições do GitHub:')),
      );
      const link = await shown(ctx, 'a[title="GitHub: @nome_invalido | 0 contribuições no último ano"]');
      assert.equal(await link.locator('[data-figure="total"]').textContent(), '0');
      const levels = await link.locator('[data-level]').evaluateAll((els) => els.map((e) => Number(e.dataset.level)));
      assert.deepEqual(levels, Array(36).fill(0));
      // The page did not try the service itself.
      assert.deepEqual(ctx.requested(/contributions/), []);
    },
  },

  {
    name: 'widgets: the quota panel opens from its tile and closes with "Fechar" and the tile, never with Escape or a press outside',
    open: openWith(workspaceWith('ai-quota'), { get_ai_quotas: { reply: QUOTAS } }),
    async run(ctx) {
      await ctx.waitForCalls('get_ai_quotas');
      const tile = await shown(ctx, 'button[title^="Cotas de IA:"]');
      const panel = '[role="dialog"][aria-label="Cotas de IA & Modelos"]';

      await tile.click();
      const open = await shown(ctx, panel);
      assert.equal(await open.locator('li').count(), 4);
      assert.match(await open.textContent(), /Gasto: \$19\.90/);
      const box = await open.boundingBox();
      const tileBox = await tile.boundingBox();
      assert.ok(Math.abs(box.x + box.width - (tileBox.x + tileBox.width)) < 1, 'aligned with the right edge');
      assert.ok(box.y + box.height <= tileBox.y, 'above a bar at the bottom');
      await open.locator('button', { hasText: 'Fechar' }).click();
      await ctx.page.locator(panel).waitFor({ state: 'detached' });

      await tile.click();
      await shown(ctx, panel);
      await tile.click();
      await ctx.page.locator(panel).waitFor({ state: 'detached' });

      await tile.click();
      await shown(ctx, panel);
      await ctx.page.keyboard.press('Escape');
      await ctx.page.mouse.click(5, 5);
      await staysFor(
        async () => (await ctx.page.locator(panel).count()) === 1,
        100,
        () => 'still open',
      );
    },
  },

  {
    name: "widgets: Tab from the quota tile reaches the panel's list, whose keys scroll the last entry into view",
    open: openWith(workspaceWith('ai-quota'), { get_ai_quotas: { reply: QUOTAS } }),
    async run(ctx) {
      await ctx.waitForCalls('get_ai_quotas');
      const tile = await shown(ctx, 'button[title^="Cotas de IA:"]');
      await tile.focus();
      await ctx.page.keyboard.press('Enter');
      const list = await shown(ctx, '[role="dialog"][aria-label="Cotas de IA & Modelos"] ul');
      const last = list.locator('li').last();
      // Whether the last entry lies whole inside the list's box.
      const lastShown = () =>
        last.evaluate((li) => {
          const box = li.parentElement.getBoundingClientRect();
          const r = li.getBoundingClientRect();
          return r.top >= box.top && r.bottom <= box.bottom + 0.5;
        });
      assert.equal(await lastShown(), false, 'the fourth entry starts out of sight');
      await ctx.page.keyboard.press('Tab');
      assert.equal(await list.evaluate((el) => el === document.activeElement), true, 'the list has the focus');
      assert.equal(await list.getAttribute('aria-label'), 'Cotas por modelo');
      await ctx.page.keyboard.press('End');
      await waitUntil(lastShown, 5000, () => 'the fourth entry in view after End');
    },
  },

  {
    name: 'widgets: a statistics meter is drawn in whole pixels and animates only when that width changes',
    open: openWith(workspaceWith('system-stats'), {
      get_system_metrics: () => ({ reply: metricsNow }),
    }),
    async run(ctx) {
      const set = async (cpu) => {
        metricsNow = { ...metricsNow, cpu_usage: cpu };
        await ctx.hooks((h, m) => h.useReadingsStore.setState({ metrics: m }), metricsNow);
        await shown(ctx, `[title="CPU: ${cpu}% | RAM: 50%"]`);
      };
      const meter = () =>
        ctx.page
          .locator('[data-meter-fill]')
          .first()
          .evaluate((el) => ({
            width: el.style.width,
            track: el.parentElement.getBoundingClientRect().width,
            animations: el.getAnimations().map((a) => {
              const t = a.effect.getTiming();
              return { duration: t.duration, easing: t.easing };
            }),
          }));
      metricsNow = { cpu_usage: 40, memory_used_mb: 1, memory_total_mb: 2, memory_percentage: 50 };
      await set(40);
      const start = await meter();
      assert.equal(start.width, `${Math.round(start.track * 0.4)}px`);
      assert.deepEqual(start.animations, [], 'nothing moves at mount');

      // 40 % and 41 % of the track round to the same pixel: the same bar, no animation.
      assert.equal(Math.round(start.track * 0.41), Math.round(start.track * 0.4), 'a track too wide for this case');
      await set(41);
      assert.deepEqual(await meter(), start);

      // Ten points more: the new width is reached over 500 ms in one step per pixel.
      await set(51);
      const moved = await meter();
      const pixels = Math.round(moved.track * 0.51) - Math.round(start.track * 0.4);
      assert.equal(moved.width, `${Math.round(moved.track * 0.51)}px`);
      assert.equal(moved.animations.length, 1);
      assert.equal(moved.animations[0].duration, 500);
      assert.match(moved.animations[0].easing, new RegExp(`^steps\\(${pixels}(, (jump-)?end)?\\)$`));
    },
  },

  ...[
    [0, '12%', 'rgb(52, 211, 153)'],
    [60, '60%', 'rgb(52, 211, 153)'],
    [60.6, '61%', 'rgb(251, 191, 36)'],
    [80, '80%', 'rgb(251, 191, 36)'],
    [81, '81%', 'rgb(251, 113, 133)'],
  ].map(([cpu, figure, colour]) => ({
    name: `widgets: the statistics tile shows CPU ${cpu} as ${figure} in ${colour}, memory in light sky blue`,
    open: openWith(workspaceWith('system-stats'), {
      get_system_metrics: { reply: { cpu_usage: cpu, memory_used_mb: 1, memory_total_mb: 2, memory_percentage: 50 } },
    }),
    async run(ctx) {
      const tile = await shown(ctx, `[title="CPU: ${figure} | RAM: 50%"]`);
      const colourOf = (text) => tile.getByText(text, { exact: true }).evaluate((el) => getComputedStyle(el).color);
      assert.equal(await colourOf(figure), colour);
      assert.equal(await colourOf('50%'), 'rgb(125, 211, 252)');
      // The CPU bar is green and the memory bar sky blue, whatever the reading.
      const bars = await tile
        .locator('[data-meter-fill]')
        .evaluateAll((els) => els.map((el) => getComputedStyle(el).backgroundColor));
      assert.deepEqual(bars, ['rgb(52, 211, 153)', 'rgb(56, 189, 248)']);
    },
  })),

  ...[
    ['glass', 'rgba(0, 0, 0, 0.4)'],
    ['dark', 'rgba(0, 0, 0, 0.9)'],
  ].map(([theme, background]) => ({
    name: `widgets: under theme "${theme}" a tile draws the bar's background once more behind itself, without a backdrop filter`,
    open: openWith({ ...workspaceWith('clock', 'clipboard'), theme }),
    async run(ctx) {
      for (const selector of ['button[title="Clique para abrir o calendário"]', 'button[title^="Clipboard"]']) {
        const tile = await shown(ctx, selector);
        const look = await tile.evaluate((el) => {
          const under = getComputedStyle(el, '::before');
          const box = el.getBoundingClientRect();
          return {
            under: under.backgroundColor,
            position: under.position,
            behind: Number(under.zIndex) < 0,
            covers: [under.width, under.height].map(parseFloat).join('x') === `${box.width}x${box.height}`,
            backdrop: getComputedStyle(el).backdropFilter,
          };
        });
        assert.deepEqual(look, {
          under: background,
          position: 'absolute',
          behind: true,
          covers: true,
          backdrop: 'none',
        });
      }
    },
  })),

  {
    name: 'widgets: with the bar at the top a popover opens downward, inside the window',
    open: openWith({ ...workspaceWith('clock'), bar_position: 'top' }),
    async run(ctx) {
      const tile = await shown(ctx, 'button[title="Clique para abrir o calendário"]');
      await tile.click();
      const calendar = await shown(ctx, '[role="dialog"][aria-label="Calendário"]');
      const box = await calendar.boundingBox();
      const tileBox = await tile.boundingBox();
      assert.ok(box.y >= tileBox.y + tileBox.height, 'below the tile');
      assert.ok(box.y >= 0);
    },
  },

  {
    name: 'widgets: captions read as written, not turned into capitals ("Foco", "Previsão 5 Dias")',
    open: openWith(workspaceWith('pomodoro', 'weather')),
    async run(ctx) {
      const pomodoro = await shown(ctx, '[title^="Pomodoro: "]');
      assert.match(await pomodoro.evaluate((el) => el.innerText), /^Foco\b/);
      await (await shown(ctx, 'button[title^="Clima em "]')).click();
      const caption = ctx.page.getByText('Previsão 5 Dias', { exact: true });
      await caption.waitFor();
      assert.equal(await caption.evaluate((el) => el.innerText), 'Previsão 5 Dias');
    },
  },
];
