// The widgets of the two sample workspaces on the real dock: each one shown, the system statistics
// read from this machine, the contributions through curl, the media keys through the osascript
// stand-in (MPRIS), and the shelf's file manager through the open stand-in.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startDock, stopAll, until } from './support.mjs';

let dock;
let wd;

// A curl that answers the contributions service's record: 321 in the last year, 40 days of levels.
const CURL = `#!/bin/sh
printf '%s\\n' "$*" >> "$0.calls"
printf '{"total":{"lastYear":321},"contributions":['
i=0
while [ $i -lt 40 ]; do [ $i -gt 0 ] && printf ','; printf '{"date":"d%s","level":%s}' $i $((i % 5)); i=$((i+1)); done
printf ']}'
`;

// A playerctl with one MPRIS player that plays "Faixa de Teste"; other calls are only recorded.
const PLAYERCTL = `#!/bin/sh
printf '%s\\n' "$*" >> "$0.calls"
case "$*" in
  *metadata*) printf 'vlc\\037Playing\\037Faixa de Teste\\037Banda\\n' ;;
  *--list-all*) printf 'vlc\\n' ;;
esac
`;

const LEVELS = Array.from({ length: 36 }, (_, i) => (i + 4) % 5);

before(async () => {
  dock = await startDock({
    platform: true,
    // The links' browser, and the launcher our `open` hands documents and folders to.
    fakes: ['xdg-open', 'gio'],
    seed(home) {
      const bin = path.join(home, '..', 'bin');
      fs.mkdirSync(bin, { recursive: true });
      fs.writeFileSync(path.join(bin, 'curl'), CURL, { mode: 0o755 });
      fs.writeFileSync(path.join(bin, 'playerctl'), PLAYERCTL, { mode: 0o755 });
    },
  });
  ({ wd } = dock);
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

const calls = (name) => {
  const log = path.join(dock.tmp, 'bin', `${name}.calls`);
  return fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean) : [];
};
const attr = (css, name) =>
  wd.run('const e = document.querySelector(arguments[0]); return e && e.getAttribute(arguments[1]);', css, name);
const text = (css) => wd.run('const e = document.querySelector(arguments[0]); return e && e.textContent;', css);
const count = (css) => wd.run('return document.querySelectorAll(arguments[0]).length;', css);
const click = async (css) => wd.click(await wd.find(css));

// What each widget shows, found by its own tooltip or label.
const WORK = {
  terminal: '[data-testid="dock-bar"] button[title^="Mini Terminal | CPU: "]',
  clock: '[data-testid="dock-bar"] button[title="Clique para abrir o calendário"]',
  'system-stats': '[data-testid="dock-bar"] [title^="CPU: "]',
  github: '[data-testid="dock-bar"] a[title^="GitHub: @"]',
  pomodoro: '[data-testid="dock-bar"] [title^="Pomodoro: "]',
};
const PERSONAL = {
  terminal: WORK.terminal,
  weather: '[data-testid="dock-bar"] button[title^="Clima em São Paulo: 24°C"]',
  'media-player': '[data-testid="dock-bar"] button[aria-label="Próxima"]',
  'drop-zone': '[data-testid="dock-bar"] button[title="Solte arquivos aqui para guardar temporariamente"]',
};

function memoryPercent() {
  const info = Object.fromEntries(
    fs
      .readFileSync('/proc/meminfo', 'utf8')
      .split('\n')
      .filter(Boolean)
      .map((l) => [l.split(':')[0], parseInt(l.split(':')[1], 10)]),
  );
  return (100 * (info.MemTotal - info.MemAvailable)) / info.MemTotal;
}

test('every widget of the first sample workspace is on the bar', async () => {
  await until('the bar', () => count('[data-testid="dock-bar"]'), 30000);
  await until('the system-stats widget', () => count(WORK['system-stats']), 5000);
  for (const [type, css] of Object.entries(WORK)) {
    await until(`the ${type} widget`, () => count(css), 5000);
  }
  assert.equal(await count(WORK.terminal), 1);
});

test("the system statistics show this machine's figures", async () => {
  // The title and the figure of one reading, read together: a new reading may come at any time.
  const reading = () =>
    wd.run(
      `const e = document.querySelector(arguments[0]);
       return e && { title: e.getAttribute('title'), memory: e.querySelector('[data-figure="memory"]')?.textContent };`,
      WORK['system-stats'],
    );
  const { title, memory } = await until('a live reading', async () => {
    const r = await reading();
    return r?.title && r.title !== 'CPU: 12% | RAM: 48%' ? r : null;
  });
  // When it is asked (at mount, then once a period) is counted in the widget's unit test, on a fake
  // clock; a bound in milliseconds here would only measure how busy the machine is.
  const [, cpu, ram] = title.match(/^CPU: (\d+)% \| RAM: (\d+)%$/).map(Number);
  assert.ok(cpu >= 0 && cpu <= 100, title);
  assert.ok(Math.abs(ram - memoryPercent()) < 5, `${title} against ${memoryPercent().toFixed(1)} % in /proc/meminfo`);
  assert.equal(memory, `${ram}%`);
});

test('the contributions come from curl for the default user', async () => {
  await until('the total', async () => (await text(`${WORK.github} [data-figure="total"]`)) === '321');
  assert.match(await attr(WORK.github, 'title'), /^GitHub: @octocat \| 321 contribuições no último ano$/);
  const levels = await wd.run(
    'return [...document.querySelectorAll("[data-level]")].map((e) => Number(e.dataset.level));',
  );
  assert.deepEqual(levels, LEVELS);
  // The update check also runs curl; the contributions request is the one for the service.
  const asked = calls('curl').filter((c) => c.includes('/v4/'));
  assert.equal(asked.length, 1, calls('curl').join('\n'));
  assert.match(asked[0], /^-sSL --max-time 10 https:\/\/\S+\/v4\/octocat\?y=last$/);
});

test('every widget of the second sample workspace is on the bar after switching to it', async () => {
  await click('[title="Pessoal (Ctrl+Alt+2)"]');
  for (const [type, css] of Object.entries(PERSONAL)) {
    await until(`the ${type} widget`, () => count(css), 5000);
  }
  // The widgets of the first workspace went away with it.
  assert.equal(await count(WORK.github), 0);
  assert.equal(await count(WORK.clock), 0);
});

test('the media widget shows the MPRIS player and its keys reach it', async () => {
  const media = '[data-testid="dock-bar"] [title="Faixa de Teste - Banda"]';
  await until('the track from playerctl', () => count(media), 8000);
  await click(`${media} button[aria-label="Próxima"]`);
  await click(`${media} button[aria-label="Pausar"]`);
  await until('both keys', () => {
    const sent = calls('playerctl').filter((c) => c.startsWith('--player'));
    return sent.length >= 2 && sent;
  });
  assert.deepEqual(
    calls('playerctl').filter((c) => c.startsWith('--player')),
    ['--player vlc next', '--player vlc play-pause'],
  );
});

test('"Explorador" on the shelf opens the home folder in the file manager', async () => {
  await click(PERSONAL['drop-zone']);
  await until('the shelf', () => count('[role="dialog"][aria-label="Prateleira de Arquivos"]'));
  await click('[role="dialog"][aria-label="Prateleira de Arquivos"] button[title="Abrir pasta no Windows Explorer"]');
  await until('gio', () => dock.calls('gio').length);
  assert.deepEqual(dock.calls('gio'), [`open ${dock.home}`]);
});
