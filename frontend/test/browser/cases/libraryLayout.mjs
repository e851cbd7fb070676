// The library window at its default size: the rail's collections and its footer in reach.
import assert from 'node:assert/strict';
import { clip } from '../rig/fixtures.mjs';

// The window's size as the application description opens it.
const DEFAULT_SIZE = { width: 1020, height: 640 };

// The sample library's three collections, then as many more as a case asks for.
const SAMPLE = [
  { id: 'wsl', name: 'Comandos WSL & Dev', color: '#06B6D4' },
  { id: 'templates', name: 'Respostas & Templates', color: '#F59E0B' },
  { id: 'prompts', name: 'Prompts de IA', color: '#A855F7' },
];
const collections = (count) =>
  Array.from({ length: count }, (_, i) => SAMPLE[i] ?? { id: `c${i}`, name: `Coleção ${i + 1}`, color: '#10B981' });

/** Whether each element is whole inside the window and inside every box that clips it, and takes a click at its centre. */
const wholeAndHit = (elements) =>
  elements.map((el) => {
    const r = el.getBoundingClientRect();
    let inside = r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;
    for (let box = el.parentElement; box; box = box.parentElement) {
      if (getComputedStyle(box).overflowY === 'visible') continue;
      const b = box.getBoundingClientRect();
      inside &&= r.top >= b.top - 0.5 && r.bottom <= b.bottom + 0.5;
    }
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return `${el.textContent.trim()}: ${inside && !!hit && el.contains(hit) ? 'whole' : 'cut'}`;
  });

export const cases = [3, 12].map((count) => ({
  name:
    count === 3
      ? 'library: at 1020×640 the rail shows the three sample collections and its footer whole; their list does not scroll'
      : 'library: at 1020×640 twelve collections scroll in their list, and the footer stays whole',
  open: {
    label: 'clipboard-library',
    answers: { load_clipboard_library: { reply: { clips: [clip('a'), clip('b')], collections: collections(count) } } },
  },
  async run(ctx) {
    await ctx.page.setViewportSize(DEFAULT_SIZE);
    const rail = ctx.page.getByRole('navigation', { name: 'Visualizações' });
    await rail.getByRole('button', { name: 'Comandos WSL & Dev' }).waitFor();
    const rows = rail.locator('[aria-labelledby="lib-collections"] li > button:first-child');
    const footer = rail.locator('footer').getByRole('button', { name: 'Limpar soltos' });
    const list = rail.locator('[aria-labelledby="lib-collections"] ul').locator('..');

    const scrolls = await list.evaluate((el) => el.scrollHeight > el.clientHeight);
    assert.equal(scrolls, count > 3, 'the list scrolls only when there are more collections than fit');
    assert.equal(await rail.evaluate((el) => el.scrollHeight > el.clientHeight), false, 'the rail itself scrolls');
    assert.deepEqual(await footer.evaluateAll(wholeAndHit), ['Limpar soltos: whole']);
    if (count === 3) {
      assert.deepEqual(
        await rows.evaluateAll(wholeAndHit),
        SAMPLE.map((c) => `${c.name}: whole`),
      );
    }
  },
}));
