// Times the clipboard image capture on the real dock under Xvfb, from the page (the page's own
// clock around the command): with another X client owning the clipboard, then with the dock's own
// copy on it. Run through scripts/bench-capture. Not a test: it prints figures and the target.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { binDir, copyInPage, offerImageOnClipboard, startDock, stopAll } from '../tests/e2e/support.mjs';

const CAPTURES = Number(process.env.BENCH_CAPTURES || 10);
const TARGET = 1.5;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// CAPTURES captures asked one after the other from the page; their times in milliseconds.
async function captures(dock) {
  const times = [];
  for (let i = 0; i < CAPTURES; i++) {
    times.push(
      await dock.wd.runAsync(
        `const done = arguments[arguments.length - 1];
         const t0 = performance.now();
         const end = () => done(performance.now() - t0);
         window.__NORVIX_IPC__.invoke('save_clipboard_image_for_wsl', {}).then(end, end);`,
      ),
    );
  }
  return times;
}

async function main() {
  const dock = await startDock({ platform: true });
  try {
    const png = path.join(dock.tmp, 'shot.png');
    fs.writeFileSync(png, execFileSync('convert', ['-size', '40x30', 'xc:#3b82f6', 'png:-']));
    const owner = await offerImageOnClipboard(dock, png);
    const other = await captures(dock);
    owner.kill();

    const own = 'copiado no dock';
    const copied = await copyInPage(dock, own);
    if (copied !== 'ok') throw new Error(`the page could not copy: ${copied}`);
    const mine = await captures(dock);

    const ratio = median(mine) / median(other);
    const show = (xs) => `median ${median(xs).toFixed(0)} ms, max ${Math.max(...xs).toFixed(0)} ms`;
    console.log(`${binDir}/norvix-dock, ${CAPTURES} captures each`);
    console.log(`  another program owns the clipboard: ${show(other)}`);
    console.log(`  the dock owns the clipboard:        ${show(mine)}`);
    console.log(
      `  ratio of medians ${ratio.toFixed(2)} (target at most ${TARGET}): ${ratio <= TARGET ? 'met' : 'missed'}`,
    );
  } finally {
    await dock.stop();
  }
}

main().catch(async (e) => {
  console.error(e);
  await stopAll();
  process.exit(1);
});
