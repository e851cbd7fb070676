// Quick paste and the command palette on the real dock: keys typed on the X display, a paste into
// another X client, and the palette's calculator and repository link.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  clipboardText,
  dockPageLoaded,
  focusedEntryText,
  overlayOpen,
  pasteScriptRunning,
  quickPasteOpen,
  root,
  searchFieldFocused,
  sleep,
  startDock,
  startZenity,
  until,
} from './support.mjs';

const settings = JSON.parse(fs.readFileSync(path.join(root, 'cmake/implementation-settings.json'), 'utf8'));
const FIRST_SAMPLE_CLIP = `Olá! Seja muito bem-vindo ao Norvix Dock. Acesse: ${settings.REPOSITORY_PAGE_URL}`;

let dock;

before(async () => {
  dock = await startDock({ platform: true, fakes: ['xdg-open'] });
  await dockPageLoaded(dock);
});

after(async () => {
  await dock?.stop();
});

const focus = (id) => dock.x('xdotool', ['windowfocus', '--sync', id]);
const focused = () => dock.x('xdotool', ['getwindowfocus']).trim();
const decimal = (id) => String(Number(id));

const optionTexts = () =>
  dock.wd.run('return Array.from(document.querySelectorAll("[role=option]"), (o) => o.textContent)');

// The user clicks the dock and presses an overlay's accelerator.
async function openOverlay(accelerator, placeholderStart) {
  dock.focus();
  dock.key(accelerator);
  await until(placeholderStart, () => overlayOpen(dock, placeholderStart));
}

test('Ctrl+Alt+P opens the palette, which computes 120 * 4', async () => {
  await openOverlay('ctrl+alt+p', 'Digite para buscar apps');
  await searchFieldFocused(dock);
  dock.x('xdotool', ['type', '--delay', '30', '120 * 4']);
  await until('the calculator entry', async () => (await optionTexts())[0]?.startsWith('= 480'));
  dock.key('Escape');
  await until('the palette to close', async () => !(await overlayOpen(dock, 'Digite para buscar apps')));
});

test("the palette's repository entry opens the repository page in the user's browser", async () => {
  await openOverlay('ctrl+alt+p', 'Digite para buscar apps');
  await searchFieldFocused(dock);
  dock.x('xdotool', ['type', '--delay', '30', 'github']);
  await until('the repository entry alone', async () => {
    const texts = await optionTexts();
    return texts.length === 1 && texts[0].includes('Repositório GitHub do Norvix Dock');
  });
  dock.key('Return');
  await until('xdg-open to be asked', () => dock.calls('xdg-open').length > 0);
  assert.deepEqual(dock.calls('xdg-open'), [settings.REPOSITORY_PAGE_URL]);
});

test('Ctrl+Alt+V opens quick paste and Enter pastes the first clip into the application used before', async () => {
  // A second X client with a text field that takes Ctrl+V; Return makes it print the field and end.
  const { id, output } = await startZenity(dock, 'Alvo da colagem', ['--entry', '--text', 'Cole aqui']);
  focus(id);
  await until('the entry window to hold the focus', () => focused() === decimal(id));
  // The user turns to the dock: it now holds the keyboard focus.
  dock.focus();
  assert.equal(focused(), decimal(dock.win('main').id));

  dock.key('ctrl+alt+v');
  await until('quick paste', () => quickPasteOpen(dock));
  await until('the first clip first', async () => (await optionTexts())[0]?.includes(FIRST_SAMPLE_CLIP));
  await searchFieldFocused(dock);
  dock.key('Return');

  // The focus went back to the entry before the paste keystroke; Return there ends zenity.
  await until('the focus back on the entry', () => focused() === decimal(id));
  await until('quick paste to close', async () => !(await quickPasteOpen(dock)));
  // The paste script puts the text on the clipboard, waits and types Ctrl+V; then it ends.
  await until('the text on the clipboard', () => clipboardText(dock.env) === FIRST_SAMPLE_CLIP);
  await until('the paste script to end', () => !pasteScriptRunning(dock));
  await until('the text in the entry', () => focusedEntryText(dock.env) === FIRST_SAMPLE_CLIP);
  dock.key('Return');
  const printed = await Promise.race([output, sleep(10000).then(() => null)]);
  assert.equal(printed, `${FIRST_SAMPLE_CLIP}\n`);
});

test("quick paste's clipboard reading sees the text the platform's paste put on the clipboard", async () => {
  const text = `texto do teste ${Date.now()}`;
  assert.deepEqual(await dock.invoke('paste_into_active_app', { text }), { ok: null });
  await until('the text on the clipboard', () => clipboardText(dock.env) === text);
  // The script types its Ctrl+V after the reply; keys typed meanwhile would mix with it.
  await until('the paste script to end', () => !pasteScriptRunning(dock));
  await openOverlay('ctrl+alt+v', 'Quick Paste:');
  await until('the clipboard text as the newest clip', async () => (await optionTexts()).some((t) => t.includes(text)));
  dock.key('Escape');
});
