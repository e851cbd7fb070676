// Tasks asked for within one frame run together in one turn of the page, so that the loads they
// start can be shared (see the clipboard store's loadLibrary).
let waiting: Array<() => void> | null = null;

/** Runs `task` once the next frame has been painted (soon, in a hidden page); returns its cancellation. */
export function afterNextPaint(task: () => void): () => void {
  if (!waiting) {
    const batch: Array<() => void> = [];
    waiting = batch;
    const runAll = () => {
      if (waiting === batch) waiting = null;
      for (const run of batch.splice(0)) run();
    };
    // A hidden page paints no frames (and gets none until shown): there the work runs at once, so
    // that a window's page loaded in the background is ready when the window appears.
    if (document.visibilityState === 'hidden') setTimeout(runAll, 0);
    else requestAnimationFrame(() => setTimeout(runAll, 0));
  }
  const batch = waiting;
  batch.push(task);
  return () => {
    const at = batch.indexOf(task);
    if (at >= 0) batch.splice(at, 1);
  };
}
