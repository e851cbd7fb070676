// The settings and library windows under real X keys: each opens with the focus inside it, again
// each time it is shown; the settings' tab list is one Tab stop walked by the arrows, Home and End;
// the library at its default size shows the rail's collections and footer whole. On the bar, the
// quota panel's list scrolls from the keyboard.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { barWith, binDir, seedConfig, startDock, stopAll, until, xwininfo } from './support.mjs';

let dock;

before(async () => {
  // A bar with the quota widget; the library keeps the sample it starts with.
  const seed = (home) =>
    seedConfig(home, barWith({ id: 'quota-1', widget_type: 'ai-quota', size: 'tile', title: 'Cotas de IA' }));
  dock = await startDock({ seed });
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

// What has the focus in the current page, as the user would name it.
const focused = () =>
  dock.wd.run(`
    const el = document.activeElement;
    if (!el || el === document.body) return 'the body';
    if (el.getAttribute('role') === 'tab') {
      return 'tab ' + el.textContent.trim() + (el.getAttribute('aria-selected') === 'true' ? ' (selected)' : '');
    }
    if (el.closest('[role="tabpanel"]')) return 'inside the tab panel';
    return el.getAttribute('placeholder') || el.getAttribute('aria-label') || el.textContent.trim().slice(0, 40);`);

const focusIs = (what) => until(`the focus on ${what}`, async () => (await focused()) === what);

/** Opens the window `label` as the dock does, gives it the X focus, and drives its page. */
async function show(label, command) {
  await dock.wd.switchTo(dock.handles.main);
  const answer = await dock.invoke(command);
  assert.ok(!answer.err, answer.err);
  await until(`${label} on screen`, () => dock.win(label).viewable);
  dock.focus(label);
  await dock.wd.switchTo(dock.handles[label]);
}

/** Hides the window `label` as its close button does. */
async function hide(label) {
  dock.x(path.join(binDir, 'norvix_xprobe'), ['close', dock.win(label).id]);
  await until(`${label} hidden`, () => !dock.win(label).viewable);
}

test('the settings window opens on its selected tab; the arrows, Home and End select and focus the tabs', async () => {
  await show('settings', 'open_settings_window');
  await focusIs('tab Aparência (selected)');
  for (const [key, tab] of [
    ['Down', 'Ambientes'],
    ['Right', 'Widgets'],
    ['Up', 'Ambientes'],
    ['Left', 'Aparência'],
    ['Up', 'Atualizações'],
    ['Down', 'Aparência'],
    ['End', 'Atualizações'],
    ['Home', 'Aparência'],
    ['Down', 'Ambientes'],
  ]) {
    dock.key(key);
    await focusIs(`tab ${tab} (selected)`);
  }
  // One Tab stop: Tab leaves the list, Shift+Tab (the unnamed ISO_Left_Tab) comes back to the selected tab.
  dock.key('Tab');
  await focusIs('inside the tab panel');
  dock.key('shift+Tab');
  await focusIs('tab Ambientes (selected)');
  dock.key('shift+Tab');
  await focusIs('Fechar');
});

test('shown again, the settings window puts the focus back on its selected tab', async () => {
  if (!dock.win('settings').viewable) await show('settings', 'open_settings_window');
  if ((await focused()).startsWith('tab ')) dock.key('Tab');
  await until('the focus off the tabs', async () => !(await focused()).startsWith('tab '));
  const selected = await dock.wd.run(
    'return document.querySelector(\'[role="tab"][aria-selected="true"]\').textContent',
  );
  await hide('settings');
  await show('settings', 'open_settings_window');
  await focusIs(`tab ${selected.trim()} (selected)`);
});

const SEARCH = 'Buscar por texto, código, texto reconhecido por OCR ou ;atalho...';

test('the library window opens with the focus in its search field, where typed keys land, and again each time it is shown', async () => {
  await show('clipboard-library', 'open_clipboard_library_window');
  await focusIs(SEARCH);
  dock.key('w', 'e', 'l');
  await until('the keys typed into the search field', () =>
    dock.wd.run('return document.activeElement.value === "wel"'),
  );
  dock.key('ctrl+a', 'BackSpace', 'Tab');
  await until('the focus off the search field', async () => (await focused()) !== SEARCH);
  await hide('clipboard-library');
  await show('clipboard-library', 'open_clipboard_library_window');
  await focusIs(SEARCH);
});

test("at its default size the library's rail shows the sample's three collections and its footer whole", async () => {
  if (!dock.win('clipboard-library').viewable) await show('clipboard-library', 'open_clipboard_library_window');
  const info = xwininfo(dock.display, dock.win('clipboard-library').id);
  assert.deepEqual([Number(info.match(/Width:\s+(\d+)/)[1]), Number(info.match(/Height:\s+(\d+)/)[1])], [1020, 640]);
  // Each row and the footer's button: whole inside the window and every box that clips it, and
  // the element at its centre is its own.
  const shown = await dock.wd.run(`
    const rail = document.querySelector('nav[aria-label="Visualizações"]');
    const targets = [
      ...rail.querySelectorAll('[aria-labelledby="lib-collections"] li > button:first-child'),
      [...rail.querySelectorAll('footer button')].find((b) => b.textContent.trim() === 'Limpar soltos'),
    ];
    return targets.map((el) => {
      const r = el.getBoundingClientRect();
      let inside = r.top >= 0 && r.bottom <= innerHeight;
      for (let box = el.parentElement; box; box = box.parentElement) {
        if (getComputedStyle(box).overflowY === 'visible') continue;
        const b = box.getBoundingClientRect();
        inside = inside && r.top >= b.top - 0.5 && r.bottom <= b.bottom + 0.5;
      }
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return el.textContent.trim() + ': ' + (inside && hit && el.contains(hit) ? 'whole' : 'cut');
    });`);
  assert.deepEqual(shown, [
    'Comandos WSL & Dev: whole',
    'Respostas & Templates: whole',
    'Prompts de IA: whole',
    'Limpar soltos: whole',
  ]);
});

test("Tab from the quota tile reaches the panel's list, and End brings its last entry into view", async () => {
  await dock.wd.switchTo(dock.handles.main);
  dock.focus('main');
  const tile = 'button[title^="Cotas de IA:"]';
  await until('the quota tile', () => dock.wd.run('return !!document.querySelector(arguments[0])', tile));
  await dock.wd.run('document.querySelector(arguments[0]).focus()', tile);
  dock.key('Return');
  const list = '[role="dialog"][aria-label="Cotas de IA & Modelos"] ul';
  await until('the quota panel', () => dock.wd.run('return !!document.querySelector(arguments[0])', list));
  // Whether the list's last entry lies whole inside the list's box.
  const lastShown = () =>
    dock.wd.run(
      `const ul = document.querySelector(arguments[0]);
       const box = ul.getBoundingClientRect();
       const r = ul.lastElementChild.getBoundingClientRect();
       return r.top >= box.top && r.bottom <= box.bottom + 0.5;`,
      list,
    );
  assert.equal(await lastShown(), false, 'the last entry starts out of sight');
  dock.key('Tab');
  await focusIs('Cotas por modelo');
  dock.key('End');
  await until('the last entry in view', lastShown);
});
