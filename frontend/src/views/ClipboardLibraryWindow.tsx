import { useEffect } from 'react';
import { subscribeNative } from '../lib/nativeEvents';
import { useClipboardStore } from '../stores/clipboardStore';

/** Root of the clipboard library window: reloads the library when shown or changed. */
export function ClipboardLibraryWindow() {
  useEffect(() => {
    const reload = () => void useClipboardStore.getState().loadLibrary();
    reload();
    return subscribeNative({
      'clipboard-library-opened': reload,
      'clipboard-library-updated': reload,
    });
  }, []);

  return <div className="h-screen w-screen" data-view="clipboard-library" />;
}
