// Text on the system clipboard: written through the webview's clipboard interface; read through
// the shell when the page runs inside it.
import { isNativeShell, loadCore } from './shell';

/** The shell's built-in read of the clipboard's text. */
export const READ_CLIPBOARD_TEXT = 'plugin:clipboard-manager|read_text';

/**
 * The system clipboard's text, '' when it holds none. The webview reads only a `text/plain`
 * offer, and many X programs (xterm, terminals, xclip) offer text only as UTF8_STRING or STRING,
 * so inside the shell the shell reads it under any text type; in a browser the clipboard
 * interface does. Rejects when the read is refused.
 */
export async function readClipboardText(): Promise<string> {
  if (isNativeShell) {
    const { invoke } = await loadCore();
    const text = await invoke<string | null>(READ_CLIPBOARD_TEXT);
    return typeof text === 'string' ? text : '';
  }
  const clipboard = typeof navigator !== 'undefined' ? navigator.clipboard : undefined;
  if (!clipboard || typeof clipboard.readText !== 'function') return '';
  return clipboard.readText();
}

/** Writes `text` now; the result is not awaited and a refusal is not reported. */
export function writeClipboardText(text: string): void {
  try {
    void navigator.clipboard?.writeText(text).catch(() => undefined);
  } catch {
    // No clipboard interface in this engine.
  }
}

/**
 * Writes the text that `text` comes to, once it is known; a rejected `text` writes nothing and
 * rejects the write. An engine may allow clipboard writes only during the user's gesture, which
 * ends at the click handler's first wait, so the write starts now, inside the gesture, with an
 * item whose data is still to come. Without ClipboardItem the text is written when it arrives.
 */
export function writeTextWhenKnown(text: Promise<string>): Promise<void> {
  const clipboard = typeof navigator !== 'undefined' ? navigator.clipboard : undefined;
  if (typeof ClipboardItem === 'function' && typeof clipboard?.write === 'function') {
    // WebKit writes the reason of a rejected item when it is a text or a Blob (a failed native
    // command rejects with its message), so a failure reaches it as an Error only.
    const data = text.then(
      (t) => new Blob([t], { type: 'text/plain' }),
      () => {
        throw new Error('Nada a copiar');
      },
    );
    // The engine reports a rejected item through write(); this copy needs no handler of its own.
    data.catch(() => undefined);
    return clipboard.write([new ClipboardItem({ 'text/plain': data })]);
  }
  return text.then((t) => {
    if (!clipboard) throw new Error('Área de transferência indisponível');
    return clipboard.writeText(t);
  });
}
