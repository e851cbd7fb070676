import { afterEach, describe, expect, it, vi } from 'vitest';
import { writeClipboardText, writeTextWhenKnown } from '../../src/native/systemClipboard';
import { removeClipboard, stubClipboard, turn } from './helpers';

afterEach(() => vi.unstubAllGlobals());

describe('writeClipboardText', () => {
  it.each([
    ['writes the text', () => stubClipboard().clipboard, 'olá'],
    [
      'swallows a refusal',
      () => {
        const { clipboard } = stubClipboard();
        clipboard.writeText.mockRejectedValueOnce(new DOMException('denied', 'NotAllowedError'));
        return clipboard;
      },
      'olá',
    ],
    ['does nothing without a clipboard interface', () => (removeClipboard(), null), 'olá'],
  ])('%s', async (_name, setup, text) => {
    const clipboard = setup();
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      expect(() => writeClipboardText(text)).not.toThrow();
      if (clipboard) expect(clipboard.writeText).toHaveBeenCalledWith(text);
      // The write has settled; Node tells of a rejection nobody handled at the end of that turn.
      await Promise.allSettled(clipboard?.writeText.mock.results.map((r) => r.value) ?? []);
      await turn();
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
  });
});

describe('writeTextWhenKnown without ClipboardItem', () => {
  it('writes the text once it arrives', async () => {
    const { box } = stubClipboard('antes');
    await writeTextWhenKnown(Promise.resolve('depois'));
    expect(box.text).toBe('depois');
  });

  it('a rejected text writes nothing and rejects', async () => {
    const { box, clipboard } = stubClipboard('antes');
    await expect(writeTextWhenKnown(Promise.reject(new Error('x')))).rejects.toThrow('x');
    expect(clipboard.writeText).not.toHaveBeenCalled();
    expect(box.text).toBe('antes');
  });
});
