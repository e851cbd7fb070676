// The real bridge under a command argument nested far deeper than any stack allows to copy:
// the page gets an error reply and the dock goes on answering.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startDock } from './support.mjs';

let dock;
before(async () => {
  dock = await startDock();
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

test('arguments nested too deep are refused with a reply, and the dock lives on', async () => {
  await dock.wd.switchTo(dock.handles.main);
  for (const depth of [512, 50000]) {
    const args = `{"x":${'['.repeat(depth)}${']'.repeat(depth)}}`;
    const reply = JSON.parse(await post(`{"cmd":"load_config","args":${args}}`));
    assert.deepEqual(reply, [1, 'argument nested deeper than 512 levels'], `depth ${depth}`);
  }
  const fine = JSON.parse(await post(`{"cmd":"load_config","args":{"x":${'['.repeat(511)}${']'.repeat(511)}}}`));
  assert.equal(fine[0], 0);
  assert.equal(fine[1].theme, 'glass');
  process.kill(dock.pid, 0);
});
