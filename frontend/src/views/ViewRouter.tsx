import { lazy, Suspense } from 'react';
import { DockApp } from '../dock/DockApp';
import { getWindowView } from './getWindowView';

// The auxiliary windows' views load only in their own windows, so the dock page that is always
// on screen parses neither.
const SettingsWindow = lazy(() => import('./SettingsWindow').then((m) => ({ default: m.SettingsWindow })));
const ClipboardLibraryWindow = lazy(() =>
  import('./ClipboardLibraryWindow').then((m) => ({ default: m.ClipboardLibraryWindow })),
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
