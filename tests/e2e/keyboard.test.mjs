// Keys and the pointer as the X server delivers them to the real dock: Shift+Tab (which the
// webview reports as the unnamed key ISO_Left_Tab) wraps inside the overlays and the snippet
// dialog, Tab brings a bar item the sideways scroll hides whole into view, quick paste reads its
// keys wherever its focus is, the Menu key and Shift+F10 open the focused item's own menu (the
// webview aims their context-menu event at the item's corner), the clipboard popover's list and
// the library's timeline are one Tab stop each whose keys move the focus from row to row, keyboard
// focus shows the names a hover shows and opens a running application's window popover, and the
// pointer's diagonal path from an icon to its window popover below a bar at the top keeps the
// popover open.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, test } from 'node:test';
import {
  clipboardText,
  elementCentre,
  pasteScriptRunning,
  putOnClipboard,
  seedConfig,
  startDock,
  stopAll,
  until,
} from './support.mjs';

let dock;

const CLIP_COUNT = 56;

const APPS = Array.from({ length: 60 }, (_, i) => ({
  id: `app-${i}`,
  name: `Aplicativo ${i + 1}`,
  exec_path: `app${i + 1}.exe`,
  icon_name: 'Globe',
  // The first one runs: its icon shows the window popover.
  is_running: i === 0,
}));

function seed(home) {
  const dir = seedConfig(home, {
    theme: 'glass',
    auto_hide: false,
    bar_position: 'top',
    // Sixty applications and the sample widgets: the applications and widgets scroll.
    workspaces: Array.from({ length: 2 }, (_, i) => ({
      id: i === 0 ? 'work' : `ws-${i}`,
      name: i === 0 ? 'Trabalho' : `Ambiente ${i + 1}`,
      color: '#3b82f6',
      pinned_apps: i === 0 ? APPS : [],
      widgets:
        i === 0
          ? [
              { id: 'clip-1', widget_type: 'clipboard', size: 'tile', title: 'Clipboard' },
              { id: 'terminal-1', widget_type: 'terminal', size: 'tile', title: 'Mini Terminal' },
              { id: 'clock-1', widget_type: 'clock', size: 'tile', title: 'Relógio' },
              { id: 'sys-1', widget_type: 'system-stats', size: 'tile', title: 'Atividade' },
              { id: 'github-1', widget_type: 'github', size: 'wide', title: 'GitHub' },
              { id: 'pomodoro-1', widget_type: 'pomodoro', size: 'tile', title: 'Pomodoro' },
            ]
          : [],
    })),
  });
  // More clips than the popover's list and the timeline show at once.
  const clips = Array.from({ length: CLIP_COUNT }, (_, i) => ({
    id: `clip-${i}`,
    content: `texto ${String(i + 1).padStart(2, '0')}`,
    clip_type: 'text',
    pinned: false,
    timestamp: '09:00',
  }));
  fs.writeFileSync(path.join(dir, 'clipboard_library.json'), JSON.stringify({ clips, collections: [] }), {
    mode: 0o600,
  });
}

before(async () => {
  dock = await startDock({ platform: true, seed });
  await until('the bar', () => dock.wd.run('return !!document.querySelector("[data-scrolls]")'), 20000);
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

// What has the focus: its name, and whether it lies inside the open dialog.
const active = () =>
  dock.wd.run(`
    const el = document.activeElement;
    const dialog = document.querySelector('[role="dialog"][aria-modal="true"]');
    if (!el || el === document.body) return { name: 'the body', inside: false };
    return {
      name: el.getAttribute('aria-label') || el.getAttribute('placeholder') || el.textContent.trim().slice(0, 40),
      inside: !!dialog && dialog.contains(el),
    };`);

// The last control of the open dialog that Tab reaches.
const lastControl = () =>
  dock.wd.run(`
    const dialog = document.querySelector('[role="dialog"][aria-modal="true"]');
    const all = [...dialog.querySelectorAll('a[href], button:not([disabled]), input, select, textarea, [tabindex]')]
      .filter((el) => el.tabIndex >= 0 && el.getClientRects().length > 0);
    const el = all.at(-1);
    return el.getAttribute('aria-label') || el.getAttribute('placeholder') || el.textContent.trim().slice(0, 40);`);

/** Shift+Tab from the first control reaches the dialog's last one and never leaves the dialog. */
async function shiftTabWraps(from, to) {
  await until(`the focus on ${from}`, async () => (await active()).name === from);
  const last = await lastControl();
  if (to) assert.equal(last, to);
  dock.key('shift+Tab');
  await until(`Shift+Tab to reach ${last}`, async () => {
    const now = await active();
    assert.ok(now.inside, `Shift+Tab left the dialog for ${now.name}`);
    return now.name === last;
  });
}

const QUICK_PASTE_FIELD = 'Buscar clips';

test('Shift+Tab from the search field of quick paste and of the palette goes round to their last control', async () => {
  for (const [accelerator, field, last] of [
    ['ctrl+alt+v', QUICK_PASTE_FIELD, 'Colar no Aplicativo Ativo'],
    ['ctrl+alt+p', null, null],
  ]) {
    dock.focus('main');
    dock.key(accelerator);
    await until('the overlay', () =>
      dock.wd.run('return !!document.querySelector(\'[role="dialog"][aria-modal="true"] [role="combobox"]\')'),
    );
    const name =
      field ??
      (await dock.wd.run(
        'return document.querySelector(\'[role="combobox"]\').getAttribute("aria-label") || document.querySelector(\'[role="combobox"]\').placeholder',
      ));
    await shiftTabWraps(name, last);
    dock.key('Escape');
    await until('the overlay to close', async () =>
      dock.wd.run('return !document.querySelector(\'[role="dialog"][aria-modal="true"]\')'),
    );
  }
});

test('Shift+Tab inside the library\'s snippet dialog goes round to "Salvar Snippet", never to the page behind', async () => {
  dock.focus('main');
  dock.key('ctrl+alt+l');
  await until('the library window on screen', () => dock.win('clipboard-library').viewable);
  await dock.wd.switchTo(dock.handles['clipboard-library']);
  try {
    await until('the library page', () => dock.wd.run('return document.body.innerText.includes("Timeline Visual")'));
    dock.focus('clipboard-library');
    await dock.wd.run(
      'return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Novo Snippet / ;Atalho").click()',
    );
    await until('the snippet dialog', () => dock.wd.run('return !!document.querySelector(\'[role="dialog"]\')'));
    // The shortcut field has the focus; Shift+Tab goes to "Fechar", then round to the end.
    await until('the shortcut field focused', async () => (await active()).name === ';welcome');
    dock.key('shift+Tab');
    await shiftTabWraps('Fechar', 'Salvar Snippet');
    dock.key('Escape');
  } finally {
    await dock.wd.switchTo(dock.handles.main);
  }
});

test('Tab onto an application or widget that the bar has scrolled partly out of sight shows it whole', async () => {
  dock.focus('main');
  await dock.wd.run('document.querySelector(\'button[aria-label="Aplicativo 1"]\').focus()');
  let items = 0;
  for (let i = 0; i < 80; i++) {
    const before = await dock.wd.run('return document.activeElement');
    dock.key('Tab');
    await until('the focus to move', async () => {
      const now = await dock.wd.run('return document.activeElement');
      return JSON.stringify(now) !== JSON.stringify(before);
    });
    const seen = await dock.wd.run(`
      const el = document.activeElement;
      const scroller = document.querySelector('[data-scrolls]');
      if (!el || !scroller || !scroller.contains(el)) return null;
      let item = el;
      while (item.parentElement.parentElement !== scroller) item = item.parentElement;
      const r = item.getBoundingClientRect();
      const s = scroller.getBoundingClientRect();
      return { name: el.getAttribute('aria-label') || el.textContent.trim().slice(0, 30), left: r.left - s.left, right: s.right - r.right };`);
    if (seen === null) break;
    items++;
    assert.ok(
      seen.left >= -1 && seen.right >= -1,
      `${seen.name}, reached with Tab, is partly hidden: ${JSON.stringify(seen)}`,
    );
  }
  assert.ok(items >= 60, `Tab went through ${items} items of the bar`);
});

// The focused element: its name, role and list position, and whether the given element holds it.
const focusedIn = (css) =>
  dock.wd.run(
    `const el = document.activeElement;
     const box = arguments[0] ? document.querySelector(arguments[0]) : null;
     if (!el || el === document.body) return { name: 'the body', inside: false, index: null };
     return {
       name: el.getAttribute('aria-label') || el.getAttribute('title') || el.getAttribute('placeholder') || el.textContent.trim().slice(0, 40),
       text: el.innerText?.trim().slice(0, 40) ?? '',
       inside: !!box && box.contains(el),
       index: el.hasAttribute('data-index') ? Number(el.getAttribute('data-index')) : null,
       pressed: el.getAttribute('aria-pressed'),
     };`,
    css ?? null,
  );

// A test that failed half-way may leave an overlay, a menu or a popover open: Escape closes them.
async function closeLayers() {
  await dock.wd.switchTo(dock.handles.main);
  dock.focus('main');
  const open = () =>
    dock.wd.run(
      'return !!document.querySelector(\'[role="dialog"][aria-modal="true"], [role="menu"], [role="dialog"][aria-label="Clipboard Inteligente"]\')',
    );
  for (let i = 0; i < 4 && (await open()); i++) {
    await dock.wd.run('document.querySelector(\'[role="dialog"], [role="menu"]\')?.querySelector("button")?.focus()');
    dock.key('Escape');
  }
}

afterEach(closeLayers);

const QUICK_PASTE = '[role="dialog"][aria-label="Quick Paste"]';
const PALETTE = '[role="dialog"][aria-label="Paleta de comandos"]';
const activeOption = (field) =>
  dock.wd.run('return document.querySelector(arguments[0]).getAttribute("aria-activedescendant")', field);

/** Presses `key` and waits until the combobox `field` names the option `id`, the focus staying where it was. */
async function pressSelects(key, field, id) {
  await dock.wd.run('window.__focusedBefore = document.activeElement');
  dock.key(key);
  await until(`${key} to select ${id}`, async () => (await activeOption(field)) === id);
  assert.ok(await dock.wd.run('return document.activeElement === window.__focusedBefore'), `${key} moved the focus`);
}

test('quick paste reads Down, Up, Alt+digit and Enter wherever its focus is; Space presses a focused button', async () => {
  const field = `${QUICK_PASTE} [role="combobox"]`;
  // The clip an option lists (its content, one line).
  const optionText = (index) =>
    dock.wd.run(
      'return document.getElementById(arguments[0]).textContent.match(/texto \\d\\d/)[0]',
      `quick-paste-option-${index}`,
    );
  const pasted = async (text) => {
    await until(`"${text}" pasted`, () => clipboardText(dock.env) === text);
    await until('the paste script to end', () => !pasteScriptRunning(dock));
    await until('quick paste to close', () => dock.wd.run('return !document.querySelector(arguments[0])', QUICK_PASTE));
  };

  const openQuickPaste = async () => {
    dock.focus('main');
    dock.key('ctrl+alt+v');
    await until('quick paste', () => dock.wd.run('return !!document.querySelector(arguments[0])', QUICK_PASTE));
    await until('the search field focused', async () => (await active()).name === QUICK_PASTE_FIELD);
    await until('the clips listed', () => dock.wd.run('return !!document.getElementById("quick-paste-option-0")'));
    // Opening reads the clipboard: a clip pasted before moves to the top. Once it has, the
    // clipboard holds a text of no clip, so that a paste shows as a change.
    const held = clipboardText(dock.env);
    if (/^texto \d\d$/.test(held))
      await until('the clipboard text first in the list', async () => (await optionText(0)) === held);
    await putOnClipboard(dock, 'nenhum clip');
  };

  await openQuickPaste();
  dock.key('Tab');
  await until('the focus on "Biblioteca"', async () => (await active()).name === 'Biblioteca');
  await pressSelects('Down', field, 'quick-paste-option-1');
  await pressSelects('Up', field, 'quick-paste-option-0');
  const listed = await dock.wd.run(
    'return Number(document.getElementById("quick-paste-option-0").getAttribute("aria-setsize"))',
  );
  await pressSelects('Up', field, `quick-paste-option-${listed - 1}`);
  await pressSelects('Down', field, 'quick-paste-option-0');
  await pressSelects('Down', field, 'quick-paste-option-1');
  // The list's box, the next Tab stop, reads them too.
  dock.key('Tab');
  await until('the focus on the list', async () => (await active()).name !== 'Biblioteca');
  await pressSelects('Down', field, 'quick-paste-option-2');
  // Enter pastes the selected clip; it does not press "Biblioteca" or any button.
  dock.key('shift+Tab');
  await until('the focus back on "Biblioteca"', async () => (await active()).name === 'Biblioteca');
  const third = await optionText(2);
  dock.key('Return');
  await pasted(third);

  await openQuickPaste();
  dock.key('Tab');
  await until('the focus on "Biblioteca"', async () => (await active()).name === 'Biblioteca');
  const fourth = await optionText(3);
  dock.key('alt+4');
  await pasted(fourth);

  // Space presses the focused button: the paste button (Shift+Tab from the field reaches it)
  // pastes the clip it previews.
  await openQuickPaste();
  const first = await optionText(0);
  dock.key('shift+Tab');
  await until('the focus on the paste button', async () => (await active()).name === 'Colar no Aplicativo Ativo');
  dock.key('space');
  await pasted(first);
});

test("the palette's list, a Tab stop of its own, takes Down and Enter", async () => {
  const field = `${PALETTE} [role="combobox"]`;
  dock.focus('main');
  dock.key('ctrl+alt+p');
  await until('the palette', () => dock.wd.run('return !!document.querySelector(arguments[0])', PALETTE));
  await until('the search field focused', async () => (await focusedIn(field)).inside);
  dock.key('Tab');
  await until('the focus on the list', async () => {
    const now = await focusedIn(PALETTE);
    return now.inside && !(await focusedIn(field)).inside;
  });
  const calls = dock.calls('xdg-open').length;
  // The second entry is the repository link; Enter there runs it.
  await pressSelects('Down', field, 'command-palette-option-1');
  dock.key('Return');
  await until('the repository page asked for', () => dock.calls('xdg-open').length > calls);
  await until('the palette to close', () => dock.wd.run('return !document.querySelector(arguments[0])', PALETTE));
});

/** The open menu: its name and the focused item's text. */
const openMenu = () =>
  dock.wd.run(`
    const menu = document.querySelector('[role="menu"]');
    if (!menu) return null;
    const el = document.activeElement;
    return { name: menu.getAttribute('aria-label'), focused: menu.contains(el) ? el.textContent.trim() : null };`);

/** Focuses the bar's control `css` from the keyboard: focus its neighbour before it, then Tab. */
async function tabOnto(css, before) {
  dock.focus('main');
  await dock.wd.run('document.querySelector(arguments[0]).focus()', before);
  dock.key('Tab');
  await until(`the focus on ${css}`, () =>
    dock.wd.run('return document.activeElement === document.querySelector(arguments[0])', css),
  );
}

test("the Menu key and Shift+F10 on a focused application icon open that application's menu, with the focus in it", async () => {
  const icon = 'button[aria-label="Aplicativo 2"]';
  for (const key of ['shift+F10', 'Menu']) {
    await tabOnto(icon, 'button[aria-label="Aplicativo 1"]');
    dock.key(key);
    await until(`${key} to open a menu`, openMenu);
    assert.deepEqual(await openMenu(), { name: 'Aplicativo 2', focused: 'Abrir aplicativo' }, key);
    const items = await dock.wd.run(
      'return [...document.querySelectorAll(\'[role="menu"] [role="menuitem"]\')].map((b) => b.lastElementChild.textContent.trim())',
    );
    assert.deepEqual(items, ['Abrir aplicativo', 'Copiar caminho', 'Desafixar da barra', 'Remover deste ambiente']);
    dock.key('Escape');
    await until('the menu to close', async () => (await openMenu()) === null);
    await until('the focus back on the icon', () =>
      dock.wd.run('return document.activeElement === document.querySelector(arguments[0])', icon),
    );
  }
});

test('keyboard focus on a workspace dot or an application icon shows the name a hover shows', async () => {
  const tip = () =>
    dock.wd.run(`
      const tip = document.activeElement?.parentElement?.querySelector('[role="tooltip"]');
      if (!tip) return null;
      const r = tip.getBoundingClientRect();
      return { text: tip.textContent, shown: r.width > 0 && r.top >= 0 && r.bottom <= innerHeight };`);
  await tabOnto('button[aria-label="Ambiente 2 (Ctrl+Alt+2)"]', 'button[aria-label="Trabalho (Ctrl+Alt+1)"]');
  await until("the dot's name", async () => (await tip())?.text === 'Ambiente 2 (Ctrl+Alt+2)');
  assert.equal((await tip()).shown, true);
  dock.key('Tab');
  await until("the icon's name", async () => (await tip())?.text === 'Aplicativo 1');
  dock.key('Tab');
  await until("the next icon's name", async () => (await tip())?.text === 'Aplicativo 2');
  assert.equal(await dock.wd.run('return document.querySelectorAll(\'[role="tooltip"]\').length'), 1);
});

test("Down on a running application's icon opens its window popover with the focus in it; Escape gives it back", async () => {
  const icon = 'button[aria-label="Aplicativo 1"]';
  const popover = '[role="dialog"][aria-label="Aplicativo 1 - Janela Ativa"]';
  await tabOnto(icon, 'button[aria-label="Ambiente 2 (Ctrl+Alt+2)"]');
  dock.key('Down');
  await until('the window popover with the focus', async () => (await focusedIn(popover)).inside);
  assert.equal((await focusedIn(popover)).name, 'Clique para trazer para frente');
  dock.key('Escape');
  await until('the popover to close', () => dock.wd.run('return !document.querySelector(arguments[0])', popover));
  await until('the focus back on the icon', () =>
    dock.wd.run('return document.activeElement === document.querySelector(arguments[0])', icon),
  );
});

test("the clipboard popover's list: one Tab stop, the keys move the focus between rows and along a row's buttons", async () => {
  const LIST = 'ul[aria-label="Itens do clipboard"]';
  const widget = 'button[aria-label^="Clipboard Inteligente"]';
  dock.focus('main');
  await dock.wd.run('document.querySelector(arguments[0]).focus()', widget);
  dock.key('Return');
  const onRow = (index) => async () => {
    const now = await focusedIn(LIST);
    assert.ok(now.inside || now.name !== 'the body', 'the focus fell to the body');
    return now.inside && now.index === index;
  };
  await until('the first row focused', onRow(0));
  // The library keeps the newest 50 of the clips neither pinned nor with a shortcut.
  const last = Math.min(CLIP_COUNT, 50) - 1;
  try {
    for (const [key, index] of [
      ['End', last],
      ['Home', 0],
      ['Down', 1],
      ['Up', 0],
      ['Up', last],
      ['Page_Up', null],
      ['Home', 0],
      ['Page_Down', null],
    ]) {
      const before = await focusedIn(LIST);
      dock.key(key);
      if (index !== null) await until(`${key} to focus row ${index}`, onRow(index));
      else {
        await until(`${key} to move the focus`, async () => {
          const now = await focusedIn(LIST);
          assert.ok(now.inside, `${key} took the focus out of the list to ${now.name}`);
          return now.index !== before.index;
        });
      }
    }
    dock.key('Home');
    await until('row 0', onRow(0));
    dock.key('Down');
    await until('row 1', onRow(1));
    const tabStops = await dock.wd.run(
      'return [...document.querySelector(arguments[0]).querySelectorAll("*")].filter((el) => el.tabIndex >= 0).length',
      LIST,
    );
    assert.equal(tabStops, 1, 'Tab stops inside the list');
    // Shift+Tab leaves the list for the last category; Tab comes back to the same row.
    dock.key('shift+Tab');
    await until('the focus on a category', async () => (await focusedIn()).pressed !== null);
    dock.key('Tab');
    await until('row 1 again', onRow(1));
    // Right and Left walk the row's buttons.
    dock.key('Right');
    await until(
      "the row's first button",
      async () => (await focusedIn()).name === 'Definir atalho inline (ex: ;welcome)',
    );
    dock.key('Left');
    await until('row 1 again', onRow(1));
  } finally {
    dock.key('Escape');
  }
});

test("the Menu key and Shift+F10 on a clip row, or on one of its buttons, open that clip's menu with the focus in it", async () => {
  const LIST = 'ul[aria-label="Itens do clipboard"]';
  dock.focus('main');
  await dock.wd.run('document.querySelector(arguments[0]).focus()', 'button[aria-label^="Clipboard Inteligente"]');
  dock.key('Return');
  const onRow = (index) => async () => {
    const now = await focusedIn(LIST);
    return now.inside && now.index === index;
  };
  await until('the first row focused', onRow(0));
  // Opening reads the clipboard: a clip copied before moves to the top. Once it has, the
  // clipboard holds a text of no clip, so that a copy shows as a change.
  const held = clipboardText(dock.env);
  if (/^texto \d\d$/.test(held)) {
    await until('the clipboard text first in the list', () =>
      dock.wd.run(
        'return document.querySelector(arguments[0]).innerText.includes(arguments[1])',
        `${LIST} li[data-index="0"]`,
        held,
      ),
    );
  }
  await putOnClipboard(dock, 'nenhum clip');
  try {
    for (const [key, row, onButton] of [
      ['shift+F10', 2, false],
      ['Menu', 3, true],
    ]) {
      while (!(await onRow(row)())) {
        const from = (await focusedIn(LIST)).index;
        dock.key('Down');
        await until('the next row', async () => (await focusedIn(LIST)).index === from + 1);
      }
      const text = (await focusedIn()).text.match(/texto \d\d/)[0];
      if (onButton) {
        dock.key('Right');
        await until("the row's first button", async () => (await focusedIn()).index === null);
      }
      dock.key(key);
      await until(`${key} to open the clip menu`, openMenu);
      assert.deepEqual(await openMenu(), { name: 'Opções do Clip', focused: 'Copiar conteúdo' }, key);
      dock.key('Return');
      await until(`the clip of row ${row} copied`, () => clipboardText(dock.env) === text);
      // The menu gives the focus back to where it was.
      await until('the menu to close', async () => (await openMenu()) === null);
      if (onButton) {
        dock.key('Left');
      }
      await until(`row ${row} focused again`, onRow(row));
    }
  } finally {
    dock.key('Escape');
  }
});

test('the library timeline: Up and Down move the focus between cards, each shown whole; the list is one Tab stop', async () => {
  dock.focus('main');
  dock.key('ctrl+alt+l');
  await until('the library window on screen', () => dock.win('clipboard-library').viewable);
  await dock.wd.switchTo(dock.handles['clipboard-library']);
  try {
    await until('the cards', () =>
      dock.wd.run('return !!document.querySelector(\'section[aria-label="Timeline"] li[data-index="0"]\')'),
    );
    dock.focus('clipboard-library');
    const card = () =>
      dock.wd.run(`
        const el = document.activeElement;
        const box = document.querySelector('section[aria-label="Timeline"] ul').parentElement;
        if (!el || !box.contains(el) || !el.hasAttribute('data-index')) return null;
        const r = el.getBoundingClientRect();
        const b = box.getBoundingClientRect();
        return { index: Number(el.getAttribute('data-index')), whole: r.top >= b.top - 1 && r.bottom <= b.bottom + 1 };`);
    await dock.wd.run('document.querySelector(\'section[aria-label="Timeline"] li[data-index="0"]\').focus()');
    await until('the first card focused', async () => (await card())?.index === 0);
    for (let i = 1; i <= 8; i++) {
      dock.key('Down');
      await until(`Down to card ${i}`, async () => (await card())?.index === i);
      assert.equal((await card()).whole, true, `card ${i} is partly hidden`);
    }
    dock.key('Up');
    await until('Up to card 7', async () => (await card())?.index === 7);
    assert.equal((await card()).whole, true, 'card 7 is partly hidden');
    const tabStops = await dock.wd.run(
      'return [...document.querySelector(\'section[aria-label="Timeline"] ul\').querySelectorAll("*")].filter((el) => el.tabIndex >= 0).length',
    );
    assert.equal(tabStops, 1, 'Tab stops inside the timeline');
    // Shift+Tab goes to the search field, Tab back to the same card.
    dock.key('shift+Tab');
    await until('the search field', () => dock.wd.run('return document.activeElement?.type === "search"'));
    dock.key('Tab');
    await until('card 7 again', async () => (await card())?.index === 7);
  } finally {
    await dock.wd.switchTo(dock.handles.main);
  }
});

test('below a bar at the top, the diagonal path from an icon to "Fechar Janela" keeps the window popover open', async () => {
  dock.focus('main');
  await dock.wd.run(`
    document.activeElement?.blur();
    document.querySelector('[data-scrolls]').scrollLeft = 0;
    window.__pointer = null;
    document.addEventListener('mousemove', (e) => (window.__pointer = [e.clientX, e.clientY]), true);`);
  // The click-through loop lets the pointer in once it is over the bar.
  await dock.invoke('set_ignore_cursor_events', { ignore: false });
  const [ox, oy] = dock.origin();
  const moveTo = async ([x, y]) => {
    const [px, py] = [Math.round(x), Math.round(y)];
    dock.x('xdotool', ['mousemove', String(ox + px), String(oy + py)]);
    await until(`the page to see the pointer at ${px},${py}`, async () => {
      const at = await dock.wd.run('return window.__pointer');
      return !!at && Math.abs(at[0] - px) <= 1 && Math.abs(at[1] - py) <= 1;
    });
  };
  const icon = await elementCentre(dock, 'button[aria-label="Aplicativo 1"]');
  await moveTo(icon);
  const CLOSE = 'button[aria-label="Fechar Janela"]';
  await until('the window popover', () => elementCentre(dock, CLOSE));
  const target = await elementCentre(dock, CLOSE);
  const boxes = await dock.wd.run(`
    const rect = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    return [rect(document.querySelector('button[aria-label="Aplicativo 1"]')), rect(document.querySelector('${CLOSE}').closest('[role="dialog"]').parentElement)];`);
  const over = ([x, y]) => boxes.some(([l, t, r, b]) => x >= l && x <= r && y >= t && y <= b);
  const path = [1, 2, 3, 4, 5].map((step) => [
    icon[0] + ((target[0] - icon[0]) * step) / 5,
    icon[1] + ((target[1] - icon[1]) * step) / 5,
  ]);
  // The path crosses the bar beside the icon, over neither the icon nor its popover.
  assert.ok(
    path.some((p) => !over(p)),
    `a path that never leaves the icon and popover: ${JSON.stringify({ boxes, path })}`,
  );
  for (const [i, point] of path.entries()) {
    await moveTo(point);
    assert.ok(await elementCentre(dock, CLOSE), `the popover closed at step ${i + 1} of 5`);
  }
  await until('"Fechar Janela" under the pointer', () =>
    dock.wd.run('return !!document.querySelector(arguments[0])?.matches(":hover")', CLOSE),
  );
});
