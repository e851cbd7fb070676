import { afterEach, describe, expect, it, vi } from 'vitest';

// The module keeps the batch of the coming frame: each case takes a fresh copy.
async function fresh() {
  vi.resetModules();
  return (await import('../../src/lib/afterNextPaint')).afterNextPaint;
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe('afterNextPaint', () => {
  it('runs the tasks asked for in one frame together, after it, without a cancelled one', async () => {
    const afterNextPaint = await fresh();
    const ran: string[][] = [];
    const turn: string[] = [];
    const record = (name: string) => () => {
      turn.push(name);
      if (turn.length === 1) queueMicrotask(() => ran.push(turn.splice(0)));
    };
    afterNextPaint(record('a'));
    const cancel = afterNextPaint(record('b'));
    afterNextPaint(record('c'));
    cancel();
    expect(turn).toEqual([]);
    await vi.waitFor(() => expect(ran).toEqual([['a', 'c']]));
  });

  it('in a hidden page runs without a frame', async () => {
    const afterNextPaint = await fresh();
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    const frame = vi.spyOn(window, 'requestAnimationFrame');
    const ran: string[] = [];
    afterNextPaint(() => ran.push('a'));
    await vi.waitFor(() => expect(ran).toEqual(['a']));
    expect(frame).not.toHaveBeenCalled();
  });
});
