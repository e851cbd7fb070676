import { pickedAppName } from '../rules/apps';
import { nativeApi } from '../native/nativeApi';
import { useDockStore } from '../stores/dockStore';

/** Asks for an executable and pins it to the active workspace; a cancel adds nothing. */
export async function addPickedApp(): Promise<void> {
  try {
    const path = await nativeApi.selectFile();
    if (!path) return;
    // "AppWindow" is not in the icon map, so the bar draws its fallback icon.
    useDockStore.getState().addAppToWorkspace({ name: pickedAppName(path), exec_path: path, icon_name: 'AppWindow' });
  } catch (err) {
    // Started without waiting (a key or a menu item): nobody else would hear of it.
    console.error('Falha ao adicionar aplicativo:', err);
  }
}
