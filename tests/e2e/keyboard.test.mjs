// Keys and the pointer as the X server delivers them to the real dock: Shift+Tab (which the
// webview reports as the unnamed key ISO_Left_Tab) wraps inside the overlays and the snippet
// dialog, Tab brings a bar item the sideways scroll hides whole into view, and the pointer's
// diagonal path from an icon to its window popover below a bar at the top keeps the popover open.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { elementCentre, seedConfig, startDock, stopAll, until } from './support.mjs';

let dock;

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
  const clips = ['um', 'dois', 'três'].map((word, i) => ({
    id: `clip-${i}`,
    content: `texto ${word}`,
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
