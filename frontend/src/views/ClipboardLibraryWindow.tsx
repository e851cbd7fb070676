import { useEffect } from 'react';
import { ClipboardLibrary } from '../library/ClipboardLibrary';
import { nativeApi } from '../native/nativeApi';
import { subscribeNative } from '../native/nativeEvents';
import { isNativeShell } from '../native/shell';
import { useClipboardStore } from '../stores/clipboardStore';

/** Root of the clipboard library window: reloads the library when shown or changed. */
export function ClipboardLibraryWindow() {
  useEffect(() => {
    const reload = () => void useClipboardStore.getState().loadLibrary();
    reload();
    return subscribeNative({
      'clipboard-library-opened': reload,
      'clipboard-library-updated': (e) => void useClipboardStore.getState().applySavedLibrary(e.payload),
    });
  }, []);

  const close = async () => {
    if (isNativeShell) await nativeApi.closeClipboardLibraryWindow();
    else window.close();
  };

  return (
    <div className="h-screen w-screen" data-view="clipboard-library">
      <ClipboardLibrary
        isStandaloneWindow
        onClose={() => void close().catch((err) => console.error('Falha ao fechar a biblioteca:', err))}
      />
    </div>
  );
}
