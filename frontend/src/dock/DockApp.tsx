import { useEffect } from 'react';
import { subscribeNative } from '../lib/nativeEvents';
import { CLIPBOARD_STORAGE_KEY } from '../lib/settings';
import { useClipboardStore } from '../stores/clipboardStore';
import { useDockStore } from '../stores/dockStore';

/** Root of the dock window. */
export function DockApp() {
  const isLoading = useDockStore((s) => s.isLoading);

  useEffect(() => {
    void useDockStore.getState().fetchWorkspaces();
    void useClipboardStore.getState().loadLibrary();

    const unsubscribe = subscribeNative({
      'config-updated': async () => {
        // A reload makes the first workspace active; keep the one on screen.
        const previous = useDockStore.getState().activeWorkspaceId;
        await useDockStore.getState().fetchWorkspaces();
        const { workspaces, setActiveWorkspace } = useDockStore.getState();
        if (workspaces.some((ws) => ws.id === previous)) setActiveWorkspace(previous);
      },
      'clipboard-library-updated': () => void useClipboardStore.getState().loadLibrary(),
    });

    // Another page of this origin changed the library (outside the shell).
    const onStorage = (e: StorageEvent) => {
      if (e.key === CLIPBOARD_STORAGE_KEY) void useClipboardStore.getState().loadLibrary();
    };
    window.addEventListener('storage', onStorage);

    return () => {
      unsubscribe();
      window.removeEventListener('storage', onStorage);
    };
  }, []);

  if (isLoading) {
    return (
      <div className="pointer-events-none fixed inset-0 flex items-center justify-center">
        <div className="rounded-xl bg-black/60 px-4 py-2 text-sm font-medium text-white/90">
          Carregando Norvix Dock...
        </div>
      </div>
    );
  }
  return <div data-view="main" />;
}
