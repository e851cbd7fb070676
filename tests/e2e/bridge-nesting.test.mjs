// The real bridge under a command argument nested far deeper than any stack allows to copy (the
// page gets an error reply and the dock goes on answering), and with a reply of megabytes.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { seedClipboardDock, startDock } from './support.mjs';

// A clip of over 2 MB, with characters outside ASCII at both ends.
const BIG = `início ${'x'.repeat(2_000_000)} fim ✓`;

let dock;
before(async () => {
  dock = await startDock({
    seed: (home) =>
      seedClipboardDock(home, [{ id: 'big', content: BIG, clip_type: 'text', pinned: true, timestamp: 'Fixo' }]),
  });
});
after(async () => {
  await dock?.stop();
});

// The bridge's key, taken from its message writer during one call: the top-level page can, and
// messages without it are refused.
const bridgeKey = () =>
  dock.wd.runAsync(
    `const done = arguments[arguments.length - 1];
     const stringify = JSON.stringify;
     JSON.stringify = (message) => {
       JSON.stringify = stringify;
       done(message.key);
       throw new Error('taken');
     };
     window.__NORVIX_IPC__.invoke('load_config').catch(() => {});`,
  );

// Posts a message text as the bridge would, without the page's own JSON writer (which has a
// nesting bound of its own); answers the raw reply.
let key;
const post = async (text) => {
  key ??= await bridgeKey();
  return dock.wd.runAsync(
    `const done = arguments[arguments.length - 1];
     window.webkit.messageHandlers.norvix.postMessage(arguments[0]).then(done, (e) => done('rejected: ' + e));`,
    `{"key":${JSON.stringify(key)},${text.slice(1)}`,
  );
};

test('arguments nested too deep and unreadable messages are refused with a reply, and the dock lives on', async () => {
  await dock.wd.switchTo(dock.handles.main);
  for (const depth of [512, 50000]) {
    const args = `{"x":${'['.repeat(depth)}${']'.repeat(depth)}}`;
    const reply = JSON.parse(await post(`{"cmd":"load_config","args":${args}}`));
    assert.deepEqual(reply, [1, 'argument nested deeper than 512 levels'], `depth ${depth}`);
  }
  // Text the native parser refuses is answered with its reason, not left without a reply.
  const broken = JSON.parse(await post('{"cmd":"load_config","args":{}'));
  assert.equal(broken[0], 1);
  assert.match(broken[1], /^malformed command message: .*syntax error/);
  const fine = JSON.parse(await post(`{"cmd":"load_config","args":{"x":${'['.repeat(511)}${']'.repeat(511)}}}`));
  assert.equal(fine[0], 0);
  assert.equal(fine[1].theme, 'glass');
  process.kill(dock.pid, 0);
});

test('a reply of megabytes reaches the page whole, its text fetched once', async () => {
  await dock.wd.switchTo(dock.handles.main);
  const got = await dock.wd.runAsync(
    `const done = arguments[arguments.length - 1];
     window.__NORVIX_IPC__.invoke('load_clipboard_library').then((v) => {
       const c = v.clips.find((clip) => clip.id === 'big').content;
       done({ length: c.length, head: c.slice(0, 10), tail: c.slice(-6) });
     }, (e) => done({ err: String(e) }));`,
  );
  assert.deepEqual(got, { length: BIG.length, head: BIG.slice(0, 10), tail: BIG.slice(-6) });

  // The raw reply names the text; a second fetch of it finds nothing.
  const raw = JSON.parse(await post('{"cmd":"load_clipboard_library","args":{}}'));
  assert.equal(raw[0], 2);
  const fetches = await dock.wd.runAsync(
    `const done = arguments[arguments.length - 1];
     const url = '/.reply/' + arguments[0];
     fetch(url)
       .then((r) => r.text())
       .then((t) => fetch(url).then(() => done([JSON.parse(t)[1].clips.length, 'again']), () => done([JSON.parse(t)[1].clips.length, 'gone'])))
       .catch((e) => done(['failed', String(e)]));`,
    raw[1],
  );
  assert.deepEqual(fetches, [1, 'gone']);
});

test('an event of megabytes reaches a listening page whole', async () => {
  await dock.wd.switchTo(dock.handles.main);
  const got = await dock.wd.runAsync(
    `const done = arguments[arguments.length - 1];
     const ipc = window.__NORVIX_IPC__;
     ipc.listen('clipboard-library-updated', (e) => {
       const c = e.payload.clips.find((clip) => clip.id === 'big').content;
       done({ clips: e.payload.clips.length, length: c.length, tail: c.slice(-6) });
     }).then(() => ipc.invoke('load_clipboard_library')).then((library) => {
       library.clips.push({ id: 'small', content: 'pequeno', clip_type: 'text', pinned: false, timestamp: '09:00' });
       return ipc.invoke('save_clipboard_library', { data: library });
     }).catch((e) => done({ err: String(e) }));`,
  );
  assert.deepEqual(got, { clips: 2, length: BIG.length, tail: BIG.slice(-6) });
});
