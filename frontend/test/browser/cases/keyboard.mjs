// The keyboard in a real engine: Tab kept inside overlays and dialogs, the focus given back when a
// layer closes, a focus ring on every control reached with Tab, and Home/End in a long timeline.
import assert from 'node:assert/strict';
import { waitUntil } from '../rig/harness.mjs';
import { CLIPBOARD_TOOLTIP, clip, clipboardDock, docked } from '../rig/fixtures.mjs';

const QUICK_PASTE_FIELD = 'Quick Paste: busque texto, OCR em imagens ou digite ;atalho + espaço...';

/** A dock whose workspace holds "Terminal" and the clipboard widget. */
const dock = () => clipboardDock({ clips: [clip('a'), clip('b', { pinned: true })] });

async function activeIs(ctx, locator, what) {
  try {
    await waitUntil(
      () => locator.evaluate((el) => document.activeElement === el),
      3000,
      () => what,
    );
  } catch {
    assert.fail(`${what} should have the focus; it is on ${await describeActive(ctx)}`);
  }
}

const describeActive = (ctx) =>
  ctx.page.evaluate(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return 'the body';
    return `${el.tagName.toLowerCase()} "${el.getAttribute('aria-label') ?? el.getAttribute('placeholder') ?? el.textContent.trim().slice(0, 40)}"`;
  });

/** The focused element: its name, whether it lies inside `scope`, and whether it shows a ring. */
const focusLook = (scope) =>
  scope.evaluate((root) => {
    const el = document.activeElement;
    const name =
      el && el !== document.body
        ? `${el.tagName.toLowerCase()} "${el.getAttribute('aria-label') ?? el.getAttribute('title') ?? el.textContent.trim().slice(0, 40)}"`
        : 'the body';
    const inside = !!el && root.contains(el);
    const style = el ? getComputedStyle(el) : null;
    const visible = (color) => !/^rgba\(.*,\s*0\)$/.test(color) && color !== 'transparent';
    const outline =
      !!style && style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0 && visible(style.outlineColor);
    // A ring is a shadow with no offset and no blur that spreads; a drop shadow is not one.
    const ring =
      !!style &&
      style.boxShadow.split(/,(?![^(]*\))/).some((part) => {
        const m = part.trim().match(/^(rgba?\([^)]*\))\s+(-?[\d.]+)px\s+(-?[\d.]+)px\s+(-?[\d.]+)px\s+(-?[\d.]+)px/);
        return !!m && +m[2] === 0 && +m[3] === 0 && +m[4] === 0 && +m[5] > 0 && visible(m[1]);
      });
    return { name, inside, shows: outline || ring };
  });

/** The focus is inside `scope` on an element that shows a ring (one that fades in is waited for). */
async function ringInside(scope, what) {
  let seen = await focusLook(scope);
  await waitUntil(async () => (seen = await focusLook(scope)).shows || !seen.inside, 1000).catch(() => undefined);
  assert.ok(seen.inside, `${what} left the layer for ${seen.name}`);
  assert.ok(seen.shows, `${seen.name}, reached with ${what}, shows no focus ring`);
  return seen.name;
}

/**
 * Presses Tab `times` times; after each, the focused element must lie inside `scope` and show a
 * focus indicator (an outline or a ring), text fields as well: a caret alone is easily missed.
 * Returns the names of the elements visited.
 */
async function tabThrough(ctx, scope, times) {
  const visited = [];
  for (let i = 0; i < times; i++) {
    await ctx.page.keyboard.press('Tab');
    visited.push(await ringInside(scope, `Tab ${i + 1}`));
  }
  return visited;
}

// A long library whose cards differ in height: one line, two lines, a colour swatch. Pinned, as
// the history of the others keeps only the newest.
const LONG = Array.from({ length: 2000 }, (_, i) =>
  clip(`long-${i + 1}`, {
    content:
      i % 3 === 0
        ? `clip ${i + 1} ` + 'um texto comprido que ocupa duas linhas do cartão da linha do tempo '.repeat(3)
        : i % 3 === 1
          ? `#${(i * 7919).toString(16).padStart(6, '0').slice(-6)}`
          : `clip ${i + 1}`,
    clip_type: i % 3 === 1 ? 'color' : 'text',
    pinned: true,
    timestamp: '10:00',
  }),
);

/**
 * A modal layer opened with `keys` while `opener` has the focus: it is marked modal, `tabs` Tabs
 * stay inside it (visiting `reaches`, each with a ring), and Escape gives the focus back.
 */
const modalCase = ({ name, open, ready, opener, keys, dialog, tabs, reaches }) => ({
  name: `keyboard: ${name}`,
  open,
  async run(ctx) {
    await ready?.(ctx);
    const from = ctx.page.getByRole('button', { name: opener });
    await from.focus();
    await ctx.page.keyboard.press(keys);
    const layer = dialog(ctx.page);
    await layer.waitFor();
    assert.equal(await layer.getAttribute('aria-modal'), 'true');
    // What takes the focus on opening (the search field) shows its ring too.
    await ringInside(layer, 'the opening');
    const visited = await tabThrough(ctx, layer, tabs);
    if (reaches)
      assert.ok(
        visited.some((seen) => seen.includes(reaches)),
        visited.join(', '),
      );
    await ctx.page.keyboard.press('Escape');
    await layer.waitFor({ state: 'detached' });
    await activeIs(ctx, from, opener);
    // Nothing behind the dimmed layer was started.
    assert.equal(ctx.count('launch_app'), 0);
  },
});

export const cases = [
  modalCase({
    name: 'the palette keeps Tab inside, launches nothing behind it, and gives the focus back',
    open: dock(),
    ready: docked,
    opener: 'Ajustes do Norvix Dock',
    keys: 'Control+Alt+KeyP',
    dialog: (page) => page.getByRole('dialog', { name: 'Paleta de comandos' }),
    tabs: 4,
  }),
  modalCase({
    name: 'quick paste keeps Tab among its own controls, each with a ring, and gives the focus back',
    open: dock(),
    ready: docked,
    opener: 'Ajustes do Norvix Dock',
    keys: 'Control+Alt+KeyV',
    dialog: (page) => page.getByRole('dialog').filter({ has: page.getByPlaceholder(QUICK_PASTE_FIELD) }),
    tabs: 6,
    reaches: 'Biblioteca',
  }),
  modalCase({
    name: 'the snippet dialog keeps Tab inside with a ring on each control, and gives the focus back',
    open: {
      label: 'clipboard-library',
      answers: { load_clipboard_library: { reply: { clips: [clip('a')], collections: [] } } },
    },
    opener: 'Novo Snippet / ;Atalho',
    keys: 'Enter',
    dialog: (page) => page.getByRole('dialog', { name: 'Criar Novo Snippet ou Inline Shortcut (;atalho)' }),
    tabs: 8,
    reaches: 'Cancelar',
  }),
  {
    name: 'keyboard: the bar and the clipboard popover show a ring on each control; the popover and the bar menu give the focus back',
    open: dock(),
    async run(ctx) {
      await docked(ctx);
      await tabThrough(ctx, ctx.page.locator('body'), 5);
      // The drag handle's label is read out as an image's.
      assert.equal(
        await ctx.page
          .getByRole('img', { name: 'Clique e segure para arrastar o Dock para outro local ou monitor' })
          .count(),
        1,
      );

      const button = ctx.page.getByRole('button', { name: CLIPBOARD_TOOLTIP });
      await button.focus();
      await ctx.page.keyboard.press('Enter');
      const popover = ctx.page.getByRole('dialog', { name: 'Clipboard Inteligente' });
      await popover.waitFor();
      // A popover is not modal: Tab walks it from its first control.
      await popover.getByRole('button').first().focus();
      await tabThrough(ctx, popover, 6);
      await ctx.page.keyboard.press('Escape');
      await popover.waitFor({ state: 'detached' });
      await activeIs(ctx, button, 'the clipboard button');

      const settings = ctx.page.getByRole('button', { name: 'Ajustes do Norvix Dock' });
      await settings.focus();
      await ctx.page.getByRole('button', { name: 'Terminal' }).dispatchEvent('contextmenu');
      const menu = ctx.page.getByRole('menu');
      await menu.waitFor();
      await activeIs(ctx, menu.getByRole('menuitem').first(), 'the first item');
      await ctx.page.keyboard.press('Escape');
      await menu.waitFor({ state: 'detached' });
      await activeIs(ctx, settings, 'the settings button');
    },
  },
  {
    name: 'keyboard: the clip menu gives the focus back to the popover control that had it',
    open: dock(),
    async run(ctx) {
      await docked(ctx);
      await ctx.page.getByRole('button', { name: CLIPBOARD_TOOLTIP }).click();
      const popover = ctx.page.getByRole('dialog', { name: 'Clipboard Inteligente' });
      await popover.waitFor();
      const fixed = popover.getByRole('button', { name: 'Fixos' });
      await fixed.focus();
      await popover.getByRole('listitem').first().dispatchEvent('contextmenu');
      const menu = ctx.page.getByRole('menu', { name: 'Opções do Clip' });
      await menu.waitFor();
      await activeIs(ctx, menu.getByRole('menuitem').first(), 'the first item');
      await ctx.page.keyboard.press('End');
      await activeIs(ctx, menu.getByRole('menuitem', { name: 'Excluir item' }), 'the last item');
      await ctx.page.keyboard.press('Escape');
      await menu.waitFor({ state: 'detached' });
      await activeIs(ctx, fixed, '"Fixos"');
    },
  },
  {
    name: 'keyboard: every control of the library window shows a ring when reached with Tab',
    open: {
      label: 'clipboard-library',
      answers: {
        load_clipboard_library: {
          reply: {
            clips: [clip('a', { shortcut: ';a', collection_id: 'c' }), clip('b', { pinned: true })],
            collections: [{ id: 'c', name: 'Coleção', color: '#06B6D4' }],
          },
        },
      },
    },
    async run(ctx) {
      const timeline = ctx.page.getByRole('region', { name: 'Timeline' });
      await timeline.getByText('texto a').waitFor();
      // The window starts with the focus in its search field: a press on the title walks from the top.
      await ctx.page.getByRole('heading', { level: 1 }).click();
      // Every Tab stop of the page, once each (the timeline is one of them).
      const stops = await ctx.page.evaluate(
        () =>
          [
            ...document.querySelectorAll(
              'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]',
            ),
          ].filter((el) => el.tabIndex >= 0 && el.getClientRects().length > 0).length,
      );
      assert.ok(stops >= 10, `${stops} Tab stops`);
      await tabThrough(ctx, ctx.page.locator('body'), stops);
      // A card's own buttons are reached with Right from the card, each with a ring.
      await timeline.locator('li[data-index="0"]').focus();
      for (const step of ['first', 'second']) {
        await ctx.page.keyboard.press('ArrowRight');
        assert.match(await ringInside(timeline, `Right to the card's ${step} button`), /^button /);
      }
    },
  },
  {
    name: 'keyboard: Home, End, Ctrl+Home and Ctrl+End reach the first and last of 2,000 cards at once',
    open: {
      label: 'clipboard-library',
      answers: { load_clipboard_library: { reply: { clips: LONG, collections: [] } } },
    },
    async run(ctx) {
      const timeline = ctx.page.getByRole('region', { name: 'Timeline' });
      const cards = timeline.getByRole('listitem');
      await cards.first().click();
      const scroller = ctx.page.locator('ul:has(> li[data-index])').locator('xpath=..');
      const position = () => scroller.evaluate((el) => ({ top: el.scrollTop, max: el.scrollHeight - el.clientHeight }));
      const reached = async (index) => {
        const card = timeline.locator(`li[data-index="${index}"]`);
        await waitUntil(
          () => card.count(),
          3000,
          () => `card ${index} rendered`,
        );
        await activeIs(ctx, card, `card ${index}`);
        // The card is on screen, whole, and the list stands at its end.
        const box = await card.boundingBox();
        const view = await scroller.boundingBox();
        assert.ok(box.y >= view.y - 1 && box.y + box.height <= view.y + view.height + 1, `card ${index} in view`);
        const { top, max } = await position();
        assert.ok(index === 0 ? top === 0 : Math.abs(top - max) <= 1, `scrolled to ${top} of ${max}`);
      };
      for (const [key, index] of [
        ['End', 1999],
        ['Home', 0],
        ['Control+End', 1999],
        ['Control+Home', 0],
      ]) {
        await ctx.page.keyboard.press(key);
        await reached(index);
      }
      // PageDown and PageUp scroll a page and take the focus along: it stays on a card in view.
      const focusedCard = () =>
        scroller.evaluate((box) => {
          const card = document.activeElement?.closest('[data-index]');
          if (!card || !box.contains(card)) return null;
          const r = card.getBoundingClientRect();
          const v = box.getBoundingClientRect();
          return { index: Number(card.dataset.index), inView: r.top >= v.top - 1 && r.bottom <= v.bottom + 1 };
        });
      let last = (await focusedCard()).index;
      for (const [key, further] of [
        ['PageDown', (a, b) => b > a],
        ['PageDown', (a, b) => b > a],
        ['PageUp', (a, b) => b < a],
      ]) {
        const before = (await position()).top;
        await ctx.page.keyboard.press(key);
        await waitUntil(
          async () => (await position()).top !== before,
          3000,
          () => `${key} to scroll`,
        );
        let card = null;
        await waitUntil(
          async () => {
            card = await focusedCard();
            return !!card && card.inView && further(last, card.index);
          },
          3000,
          () => `${key} to move the focus to a card in view; it is on ${JSON.stringify(card)}`,
        );
        last = card.index;
      }
    },
  },
  {
    name: 'keyboard: the clipboard popover opened with Enter takes the focus on its first row, Up and Down move between rows, and the focus goes back',
    open: clipboardDock({ clips: [clip('a'), clip('b'), clip('c')] }),
    async run(ctx) {
      await docked(ctx);
      // The system clipboard holds the newest clip already: opening adds none before the rows.
      await ctx.page.evaluate(() => navigator.clipboard.writeText('texto a'));
      const button = ctx.page.getByRole('button', { name: CLIPBOARD_TOOLTIP });
      await button.focus();
      await ctx.page.keyboard.press('Enter');
      const popover = ctx.page.getByRole('dialog', { name: 'Clipboard Inteligente' });
      const row = (i) => popover.locator(`li[data-index="${i}"]`);
      await activeIs(ctx, row(0), 'the first row');
      await ringInside(popover, 'opening the popover');
      for (const [key, index] of [
        ['ArrowDown', 1],
        ['ArrowDown', 2],
        ['ArrowDown', 0],
        ['ArrowUp', 2],
        ['ArrowUp', 1],
      ]) {
        await ctx.page.keyboard.press(key);
        await activeIs(ctx, row(index), `row ${index + 1} after ${key}`);
      }
      // Enter on a row copies it, as a click does.
      await ctx.page.keyboard.press('Enter');
      await waitUntil(() => ctx.page.evaluate(() => navigator.clipboard.readText().then((t) => t === 'texto b')));
      await ctx.page.keyboard.press('Escape');
      await popover.waitFor({ state: 'detached' });
      await activeIs(ctx, button, 'the clipboard button');
    },
  },
];
