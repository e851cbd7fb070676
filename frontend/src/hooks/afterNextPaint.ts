// Tasks asked for within one frame run together in one turn of the page, so that the loads they
// start can be shared (see the clipboard store's loadLibrary).
let waiting: Array<() => void> | null = null;

/** Runs `task` once the next frame has been painted; returns its cancellation. */
export function afterNextPaint(task: () => void): () => void {
  if (!waiting) {
    const batch: Array<() => void> = [];
    waiting = batch;
    requestAnimationFrame(() => {
      setTimeout(() => {
        if (waiting === batch) waiting = null;
        for (const run of batch.splice(0)) run();
      }, 0);
    });
  }
  const batch = waiting;
  batch.push(task);
  return () => {
    const at = batch.indexOf(task);
    if (at >= 0) batch.splice(at, 1);
  };
}
