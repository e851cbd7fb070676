// A hidden bar (auto-hide) and the screen edge: the real executable under Xvfb, the pointer moved
// with xdotool to the screen's last row below the dock window, where a user pushes it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { seedConfig, startDock, stays, stopAll, until } from './support.mjs';

let dock;

const seed = (home) =>
  seedConfig(home, {
    theme: 'glass',
    auto_hide: true,
    bar_position: 'bottom',
    workspaces: [
      {
        id: 'work',
        name: 'Trabalho',
        color: '#3b82f6',
        pinned_apps: [
          { id: 'term', name: 'Terminal', exec_path: 'wt.exe', icon_name: 'Terminal', is_running: false },
          { id: 'code', name: 'VS Code', exec_path: 'code.exe', icon_name: 'Code2', is_running: false },
        ],
        widgets: [],
      },
    ],
  });

before(async () => {
  dock = await startDock({ seed });
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

const stripShown = () => dock.wd.run('return !!document.querySelector(\'[data-testid="hot-strip"]\')');

test('with auto-hide, the pointer pushed against the screen edge below the bar brings it back', async () => {
  await until('the bar hidden behind its strip', stripShown);
  const bar = await dock.wd.run(`
    const r = document.querySelector('[data-testid="dock-bar"]').getBoundingClientRect();
    return { left: r.left, right: r.right };`);
  const [left, top] = dock.origin();
  const [, screenHeight] = dock.x('xdotool', ['getdisplaygeometry']).trim().split(/\s+/).map(Number);
  const info = dock.x('xwininfo', ['-id', dock.win('main').id]);
  const height = Number(info.match(/Height:\s+(\d+)/)[1]);
  // The window stops short of the screen's edge: its own strip is not on the last row.
  assert.ok(top + height < screenHeight, `window bottom ${top + height}, screen ${screenHeight}`);
  const lastRow = String(screenHeight - 1);

  // Beside the bar, on the last row: it stays hidden.
  dock.x('xdotool', ['mousemove', String(Math.round(left + bar.left - 40)), lastRow]);
  await stays('the bar hidden beside it', stripShown, 1000);

  dock.x('xdotool', ['mousemove', String(Math.round(left + (bar.left + bar.right) / 2)), lastRow]);
  await until('the bar back', async () => !(await stripShown()));
  const opacity = await until('the bar shown', () =>
    dock.wd.run(`
      const o = getComputedStyle(document.querySelector('[data-testid="bar-container"]')).opacity;
      return o === '1' && o;`),
  );
  assert.equal(opacity, '1');

  // Away again without ever crossing the bar: it goes as it came.
  dock.x('xdotool', ['mousemove', String(Math.round(left + bar.left - 200)), String(top - 200)]);
  await until('the bar hidden again', stripShown);
});
