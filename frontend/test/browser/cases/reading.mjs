// What the user reads, in a real engine: a short right-to-left clip starts at the right in every
// view that shows it, and the library window's labels are whole at its smallest size.
import assert from 'node:assert/strict';
import { HEBREW_SHORT, textRoom } from '../rig/bidi.mjs';
import { CLIPBOARD_TOOLTIP, clip, clipboardDock } from '../rig/fixtures.mjs';

const SHORT = clip('he', { content: HEBREW_SHORT, pinned: true, timestamp: '10:00', ocr_text: HEBREW_SHORT });

/**
 * The text starts at the right: no room on its right, the room on its left. WebKit's list items
 * align as their list does (left, for a left-to-right page), where this engine's take the start of
 * each text: the list items are given what WebKit computes first.
 */
async function startsAtRight(locator, what) {
  await locator.waitFor();
  await locator.page().evaluate(() => {
    for (const li of document.querySelectorAll('li')) li.style.textAlign = 'left';
  });
  const room = await textRoom(locator);
  assert.ok(room.right <= 1 && room.left > 20, `${what}: ${JSON.stringify(room)}`);
}

// The library window at its smallest size, as the shell allows it.
const LIBRARY_MIN = { width: 840, height: 520 };

export const cases = [
  {
    name: 'reading: a short right-to-left clip starts at the right of its popover row',
    open: clipboardDock({ clips: [SHORT] }),
    async run(ctx) {
      await ctx.page.getByRole('button', { name: CLIPBOARD_TOOLTIP }).click();
      const row = ctx.page.getByRole('list', { name: 'Itens do clipboard' }).getByRole('listitem').first();
      await startsAtRight(row.locator('div[dir]').first(), 'the row');
    },
  },
  {
    name: "reading: a short right-to-left clip starts at the right of quick paste's row and preview",
    open: clipboardDock({ clips: [SHORT] }),
    async run(ctx) {
      await ctx.page.getByRole('button', { name: 'Ajustes do Norvix Dock' }).waitFor();
      await ctx.page.keyboard.press('Control+Alt+KeyV');
      await startsAtRight(ctx.page.getByRole('option').first().locator('[dir]'), 'the row');
      const preview = ctx.page.getByRole('dialog').locator('div[dir]');
      await startsAtRight(preview.first(), 'the preview');
      await startsAtRight(preview.nth(1), 'the recognised text');
    },
  },
  {
    name: "reading: a short right-to-left clip starts at the right of the library's card and details",
    open: {
      label: 'clipboard-library',
      answers: { load_clipboard_library: { reply: { clips: [SHORT], collections: [] } } },
    },
    async run(ctx) {
      const card = ctx.page.getByRole('region', { name: 'Timeline' }).getByRole('listitem').first();
      await startsAtRight(card.locator('p[dir]'), 'the card');
      // A text field shows no text box of its own: its alignment as laid out is read instead.
      const details = ctx.page.getByLabel('Conteúdo do Clip:');
      await details.waitFor();
      const align = await details.evaluate((el) => {
        const s = getComputedStyle(el);
        return { direction: s.direction, textAlign: s.textAlign };
      });
      assert.equal(align.direction, 'rtl');
      assert.ok(['start', 'right'].includes(align.textAlign), JSON.stringify(align));
    },
  },
  {
    name: "reading: at the library window's smallest size the rail's names and the subtitle are whole",
    open: {
      label: 'clipboard-library',
      answers: {
        load_clipboard_library: {
          reply: {
            clips: [clip('a')],
            collections: [{ id: 'long', name: 'Uma coleção com um nome bem comprido para a coluna', color: '#06B6D4' }],
          },
        },
      },
    },
    async run(ctx) {
      await ctx.page.setViewportSize(LIBRARY_MIN);
      // The collection whose name is cut shows it whole in its tooltip.
      await ctx.page.getByTitle('Uma coleção com um nome bem comprido para a coluna').waitFor();
      // Every text cut short (its box narrower than it needs) that no tooltip shows whole.
      const cut = await ctx.page.evaluate(() =>
        [...document.querySelectorAll('header *, nav *')]
          .filter((el) => [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.data.trim()))
          .filter((el) => el.scrollWidth > el.clientWidth + 1)
          .filter((el) => el.closest('[title]')?.getAttribute('title') !== el.textContent)
          .map((el) => el.textContent),
      );
      assert.deepEqual(cut, []);
    },
  },
];
