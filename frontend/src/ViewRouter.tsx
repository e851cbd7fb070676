import { lazy, Suspense } from 'react';
import { DockApp } from './dock/DockApp';
import { getWindowView } from './views/getWindowView';

// The auxiliary windows' views load only in their own windows, so the dock page that is always
// on screen parses neither.
const SettingsWindow = lazy(() => import('./views/SettingsWindow').then((m) => ({ default: m.SettingsWindow })));
const ClipboardLibraryWindow = lazy(() =>
  import('./views/ClipboardLibraryWindow').then((m) => ({ default: m.ClipboardLibraryWindow })),
);

export function ViewRouter() {
  switch (getWindowView()) {
    case 'settings':
      return (
        <Suspense fallback={null}>
          <SettingsWindow />
        </Suspense>
      );
    case 'clipboard-library':
      return (
        <Suspense fallback={null}>
          <ClipboardLibraryWindow />
        </Suspense>
      );
    default:
      return <DockApp />;
  }
}
