import { useCallback, useEffect } from 'react';
import { isNativeShell, nativeApi } from '../native/nativeApi';
import { subscribeNative } from '../native/nativeEvents';
import { SettingsPanel } from '../settings/SettingsPanel';
import { useDockStore } from '../stores/dockStore';

/**
 * Root of the settings window: reloads the settings each time it is shown, and follows the
 * dock's own saves (an application added or moved on the bar) so that the next save here
 * does not undo them.
 */
export function SettingsWindow() {
  useEffect(() => {
    void useDockStore.getState().fetchWorkspaces();
    return subscribeNative({
      'settings-opened': () => void useDockStore.getState().fetchWorkspaces(),
      'config-updated': () => void useDockStore.getState().fetchWorkspaces(useDockStore.getState().activeWorkspaceId),
    });
  }, []);

  const onClose = useCallback(async () => {
    if (isNativeShell) await nativeApi.closeSettingsWindow();
    else window.close();
  }, []);

  return (
    <div className="h-screen w-screen" data-view="settings">
      <SettingsPanel isOpen onClose={() => void onClose()} isStandaloneWindow />
    </div>
  );
}
