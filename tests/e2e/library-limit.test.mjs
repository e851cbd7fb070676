// A library file larger than the dock reads (the limit lowered for the test): it is set aside
// under a name of its own, the page's first save, the popover's clipboard read, never replaces
// it, and the library window tells the user where it was kept.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  clickAt,
  elementCentre,
  putOnClipboard,
  seedClipboardDock,
  startDock,
  stays,
  stopAll,
  until,
} from './support.mjs';

const TOOLTIP = 'Clipboard Inteligente, OCR & Inline Shortcuts (Ctrl+Alt+V p/ Quick Paste)';
const LIMIT = 64 * 1024;

let dock;
let seeded;

before(async () => {
  dock = await startDock({
    platform: true,
    env: { NORVIX_MAX_DATA_FILE_BYTES: String(LIMIT) },
    seed(home) {
      // A pinned screenshot's worth of text: over the lowered limit.
      const big = 'A'.repeat(LIMIT + 1);
      seedClipboardDock(home, [
        {
          id: 'clip-img-1',
          content: '/tmp/a.png',
          clip_type: 'image',
          pinned: true,
          timestamp: '09:00',
          ocr_text: big,
        },
      ]);
      seeded = fs.readFileSync(
        path.join(home, 'Library', 'Application Support', 'norvix-dock', 'clipboard_library.json'),
        'utf8',
      );
    },
  });
  await until('the clipboard button', () => dock.wd.find(`button[aria-label="${TOOLTIP}"]`), 20000);
});

after(async () => {
  if (dock) await dock.stop();
  else await stopAll();
});

test('a library file over the limit is set aside whole, and the first save writes a file of its own', async () => {
  await putOnClipboard(dock, 'copiado depois do arranque', 'text/plain;charset=utf-8');
  const button = `button[aria-label="${TOOLTIP}"]`;
  await clickAt(dock, await until(button, () => elementCentre(dock, button)), button);
  const file = path.join(dock.dataDir, 'clipboard_library.json');
  const saved = await until('the clipboard read saved', () => {
    const text = fs.existsSync(file) && fs.readFileSync(file, 'utf8');
    return text && text.includes('copiado depois do arranque') && JSON.parse(text);
  });
  assert.ok(!saved.clips.some((c) => c.id === 'clip-img-1'));
  const aside = fs.readdirSync(dock.dataDir).filter((n) => n.startsWith('clipboard_library.json.invalid-'));
  assert.equal(aside.length, 1);
  assert.equal(fs.readFileSync(path.join(dock.dataDir, aside[0]), 'utf8'), seeded);
  const log = fs.readFileSync(path.join(dock.home, 'Library', 'Logs', 'com.norvix.dock', 'norvix-dock.log'), 'utf8');
  assert.match(
    log,
    new RegExp(`Biblioteca de clipboard ilegível \\(maior que o limite de ${LIMIT} bytes\\); arquivo preservado em `),
  );
});

test('the library window tells where the library was kept and why, until the user dismisses it', async () => {
  const aside = fs.readdirSync(dock.dataDir).find((n) => n.startsWith('clipboard_library.json.invalid-'));
  assert.ok(aside);
  dock.focus('main');
  dock.key('ctrl+alt+l');
  await until('the library window on screen', () => dock.win('clipboard-library').viewable);
  await dock.wd.switchTo(dock.handles['clipboard-library']);
  const notice = () => dock.wd.run('return document.querySelector("[role=alert] p")?.innerText ?? null');
  const shown = await until('the notice', notice);
  assert.equal(
    shown,
    `Sua biblioteca foi guardada em "${aside}", na pasta de dados (${dock.dataDir}), porque era maior do que o ` +
      'Norvix Dock consegue ler; a biblioteca de exemplo está em uso no lugar dela.',
  );
  await dock.wd.run('document.querySelector("[role=alert] button[aria-label=\\"Dispensar aviso\\"]").click()');
  await until('the notice dismissed', async () => (await notice()) === null);
  // The file is still there: a reload of the page does not bring back what the user dismissed.
  await dock.wd.run('location.reload()');
  await until('the library page again', async () =>
    (await dock.wd.run('return document.body?.innerText ?? ""')).includes('Timeline Visual'),
  );
  await stays('no notice', async () => (await notice()) === null, 1500);
});
