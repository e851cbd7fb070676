import { useEffect } from 'react';
import { subscribeNative } from '../lib/nativeEvents';
import { useDockStore } from '../stores/dockStore';

/** Root of the settings window: reloads the settings each time it is shown. */
export function SettingsWindow() {
  useEffect(() => {
    const { fetchWorkspaces } = useDockStore.getState();
    void fetchWorkspaces();
    return subscribeNative({
      'settings-opened': () => void useDockStore.getState().fetchWorkspaces(),
    });
  }, []);

  return <div className="h-screen w-screen" data-view="settings" />;
}
