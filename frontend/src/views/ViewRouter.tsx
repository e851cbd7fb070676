import { DockApp } from '../dock/DockApp';
import { ClipboardLibraryWindow } from './ClipboardLibraryWindow';
import { getWindowView } from './getWindowView';
import { SettingsWindow } from './SettingsWindow';

export function ViewRouter() {
  switch (getWindowView()) {
    case 'settings':
      return <SettingsWindow />;
    case 'clipboard-library':
      return <ClipboardLibraryWindow />;
    default:
      return <DockApp />;
  }
}
