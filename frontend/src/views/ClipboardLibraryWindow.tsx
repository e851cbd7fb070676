import { useEffect, useRef } from 'react';
import { ClipboardLibrary } from '../library/ClipboardLibrary';
import { nativeApi } from '../native/nativeApi';
import { subscribeNative } from '../native/nativeEvents';
import { isNativeShell } from '../native/shell';
import { useClipboardStore } from '../stores/clipboardStore';

/**
 * Root of the clipboard library window: reloads the library when shown or changed, and puts the
 * focus in its search field each time it is shown.
 */
export function ClipboardLibraryWindow() {
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const focusSearch = () => root.current?.querySelector<HTMLInputElement>('input[type="search"]')?.focus();
    const reload = () => void useClipboardStore.getState().loadLibrary();
    reload();
    focusSearch();
    return subscribeNative({
      'clipboard-library-opened': () => {
        reload();
        focusSearch();
      },
      'clipboard-library-updated': (e) => void useClipboardStore.getState().applySavedLibrary(e.payload),
    });
  }, []);

  const close = async () => {
    if (isNativeShell) await nativeApi.closeClipboardLibraryWindow();
    else window.close();
  };

  return (
    <div ref={root} className="h-screen w-screen" data-view="clipboard-library">
      <ClipboardLibrary
        isStandaloneWindow
        onClose={() => void close().catch((err) => console.error('Falha ao fechar a biblioteca:', err))}
      />
    </div>
  );
}
