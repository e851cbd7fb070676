// While the file chooser of "add app" is open (a zenity that stays until the test closes it),
// the rest of the dock goes on answering; and a logout's SIGTERM still writes the library's last
// save before the program ends.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  dockPageLoaded,
  ended,
  fakeChooser,
  libraryBeingWritten,
  libraryHolds,
  sleep,
  startDock,
  stopAll,
  until,
} from './support.mjs';

let dock;

let chooser;

/** Asks for the file chooser from the page, without waiting for it; answers once it is open. */
async function openChooser() {
  await dock.wd.run(`
    window.__chosen = undefined;
    window.__NORVIX_IPC__.invoke('select_file', {}).then((v) => (window.__chosen = { ok: v }), (e) => (window.__chosen = { err: e }));`);
  await until('the file chooser', chooser.isOpen);
}

before(async () => {
  dock = await startDock({ platform: true });
  chooser = fakeChooser(dock.tmp);
  await dockPageLoaded(dock);
});

after(async () => {
  // The chooser outlives a dock that was ended: it goes too.
  chooser?.close();
  if (dock) await dock.stop();
  else await stopAll();
});

test('while the file chooser is open, a paste, a save, a load and the window list reply', async (t) => {
  const { ok: library } = await dock.invoke('load_clipboard_library');
  assert.ok(library, 'the library loads');
  const changed = {
    ...library,
    clips: [
      { id: 'com-o-seletor', content: 'salvo com o seletor aberto', clip_type: 'text', pinned: false, timestamp: '1' },
    ],
  };
  await openChooser();
  // All four asked at once from the page; each notes when it replied.
  await dock.wd.run(
    `const calls = arguments[0];
     window.__replies = {};
     const start = performance.now();
     for (const [name, args] of calls) {
       window.__NORVIX_IPC__.invoke(name, args).then(
         (v) => (window.__replies[name] = { ms: Math.round(performance.now() - start), ok: v }),
         (e) => (window.__replies[name] = { ms: Math.round(performance.now() - start), err: String(e) }),
       );
     }`,
    [
      ['paste_into_active_app', { text: 'colado com o seletor aberto' }],
      ['save_clipboard_library', { data: changed }],
      ['load_clipboard_library', {}],
      ['list_open_windows', {}],
    ],
  );
  const names = ['paste_into_active_app', 'save_clipboard_library', 'load_clipboard_library', 'list_open_windows'];
  let replies;
  try {
    replies = await until(
      'every reply',
      async () => {
        const r = await dock.wd.run('return window.__replies');
        return names.every((n) => r[n]) && r;
      },
      10000,
    );
  } finally {
    replies ??= await dock.wd.run('return window.__replies');
    t.diagnostic(
      `replies while the chooser was open (ms): ${names.map((n) => `${n}=${replies[n]?.ms ?? '-'}`).join(' ')}`,
    );
  }
  assert.ok(chooser.isOpen(), 'the chooser is still open');
  assert.equal(await dock.wd.run('return window.__chosen === undefined'), true, 'select_file has not replied');
  for (const n of names) assert.equal(replies[n].err, undefined, `${n}: ${replies[n].err}`);
  assert.deepEqual(
    replies.load_clipboard_library.ok.clips.map((c) => c.id),
    ['com-o-seletor'],
  );

  chooser.close();
  assert.deepEqual(await until('the chooser to be cancelled', () => dock.wd.run('return window.__chosen')), {
    ok: null,
  });
});

test("a logout's SIGTERM writes the library save asked before it, even one of megabytes", async (t) => {
  const file = path.join(dock.dataDir, 'clipboard_library.json');
  const holdsNew = () => libraryHolds(dock, 'antes-do-sigterm');
  const writing = () => libraryBeingWritten(dock);
  await openChooser();
  await dock.wd.run(
    `window.__saved = undefined;
     window.__NORVIX_IPC__.invoke('save_clipboard_library', { data: { clips: [
       { id: 'antes-do-sigterm', content: 'x'.repeat(32 << 20), clip_type: 'text', pinned: false, timestamp: '2' },
     ], collections: [] } }).then((v) => (window.__saved = { ok: v }), (e) => (window.__saved = { err: String(e) }));`,
  );
  // Ended as soon as the save is under way.
  const end = Date.now() + 15000;
  while (!writing() && !holdsNew()) {
    if (Date.now() > end)
      assert.fail(`the save never started (${JSON.stringify(await dock.wd.run('return window.__saved'))})`);
    await sleep(2);
  }
  t.diagnostic(writing() ? 'SIGTERM while the save was being written' : 'SIGTERM after the save was written');
  process.kill(dock.pid, 'SIGTERM');
  await until('the dock to end', () => ended(dock.pid), 20000);
  const head = () => {
    try {
      return `${fs.statSync(file).size} bytes: ${fs.readFileSync(file, 'utf8').slice(0, 80)}; ${fs.readdirSync(dock.dataDir)}`;
    } catch (e) {
      return String(e);
    }
  };
  assert.ok(holdsNew(), `the file holds the library saved before SIGTERM (${head()})`);
  chooser.close();
});
