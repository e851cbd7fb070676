import { afterEach, describe, expect, it, vi } from 'vitest';

// Pictures decode one at a time: the ones on screen first, none for a hidden page.
type Module = typeof import('../../src/hooks/usePreviewImage');

const decoding: Array<{ src: string; done: () => void }> = [];

class FakeImage {
  decoding = '';
  naturalWidth = 10;
  naturalHeight = 10;
  src = '';
  decode(): Promise<void> {
    return new Promise((resolve) => decoding.push({ src: this.src, done: resolve }));
  }
}

async function fresh(): Promise<Module> {
  vi.resetModules();
  vi.stubGlobal('Image', FakeImage);
  return vi.importActual<Module>('../../src/hooks/usePreviewImage');
}

function setHidden(hidden: boolean) {
  Object.defineProperty(document, 'visibilityState', {
    configurable: true,
    get: () => (hidden ? 'hidden' : 'visible'),
  });
  document.dispatchEvent(new Event('visibilitychange'));
}

const BOX = { width: 20, height: 20, fit: 'cover' } as const;
const url = (name: string) => `data:image/png;base64,${name}`;

afterEach(() => {
  decoding.splice(0);
  setHidden(false);
  vi.unstubAllGlobals();
});

describe('preview drawing order', () => {
  it('draws one picture at a time and skips those no element waits for any more', async () => {
    const { previewAt } = await fresh();
    const a = previewAt(url('a'), BOX);
    const b = previewAt(url('b'), BOX);
    const c = previewAt(url('c'), BOX);
    expect(decoding.map((d) => d.src)).toEqual([url('a')]);
    // The selection moved on: b's element is gone before its turn.
    b.release();
    decoding[0].done();
    await expect(a.result).resolves.toBe(url('a'));
    await vi.waitFor(() => expect(decoding.map((d) => d.src)).toEqual([url('a'), url('c')]));
    await expect(b.result).resolves.toBeNull();
    decoding[1].done();
    await expect(c.result).resolves.toBe(url('c'));
    // Asked for again, b is drawn then.
    const again = previewAt(url('b'), BOX);
    await vi.waitFor(() => expect(decoding.map((d) => d.src)).toEqual([url('a'), url('c'), url('b')]));
    decoding[2].done();
    await expect(again.result).resolves.toBe(url('b'));
  });

  it('keeps a few megabytes of drawn copies, letting the oldest go', async () => {
    const { previewAt } = await fresh();
    // Copies of 1.5 MiB each (a picture no larger than drawn is its own copy): three do not fit.
    const big = (name: string) => url(name + 'x'.repeat(1.5 * 1024 * 1024));
    for (const [i, name] of ['a', 'b', 'c'].entries()) {
      const p = previewAt(big(name), BOX);
      await vi.waitFor(() => expect(decoding).toHaveLength(i + 1));
      decoding[i].done();
      await p.result;
      p.release();
    }
    // c and b are still kept: asked for again, they are not drawn again; a is.
    await previewAt(big('c'), BOX).result;
    await previewAt(big('b'), BOX).result;
    expect(decoding).toHaveLength(3);
    const a = previewAt(big('a'), BOX);
    await vi.waitFor(() => expect(decoding).toHaveLength(4));
    decoding[3].done();
    await expect(a.result).resolves.toBe(big('a'));
  });

  it('draws the picture the user looks at before the ones still waiting', async () => {
    const { previewAt } = await fresh();
    const rows = ['a', 'b', 'c'].map((name) => previewAt(url(name), BOX));
    // Quick paste's selected clip, asked for last (and again, already waiting, for d).
    const d = previewAt(url('d'), BOX);
    const selected = previewAt(url('s'), BOX, true);
    const dAgain = previewAt(url('d'), BOX, true);
    for (let i = 0; i < 5; i++) {
      decoding[i].done();
      await vi.waitFor(() => expect(decoding).toHaveLength(Math.min(i + 2, 5)));
    }
    // a had started already; the first ones go next, the newest first, then the rows in turn.
    expect(decoding.map((x) => x.src)).toEqual([url('a'), url('d'), url('s'), url('b'), url('c')]);
    await Promise.all([...rows, d, selected, dAgain].map((p) => p.result));
  });

  it('in a hidden page draws nothing until the page is shown', async () => {
    const { previewAt } = await fresh();
    setHidden(true);
    const a = previewAt(url('a'), BOX);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(decoding).toEqual([]);
    setHidden(false);
    expect(decoding.map((d) => d.src)).toEqual([url('a')]);
    decoding[0].done();
    await expect(a.result).resolves.toBe(url('a'));
  });
});
