import { lazy, type MouseEvent, Suspense, useCallback, useEffect, useRef, useState } from 'react';
import { barContainerStyle, hotStripStyle } from '../rules/dockLayout';
import { isNativeShell, nativeApi } from '../native/nativeApi';
import { subscribeNative } from '../native/nativeEvents';
import { CLIPBOARD_STORAGE_KEY } from '../rules/settings';
import { useClipboardStore } from '../stores/clipboardStore';
import { useDockStore } from '../stores/dockStore';
import type { MenuPoint } from '../rules/menuKeys';
import type { PinnedApp } from '../types';
import { afterNextPaint } from '../lib/afterNextPaint';
import { lazyView } from '../lib/lazyView';
import { addPickedApp } from './addPickedApp';
import { DockBar } from './DockBar';
import { type ContextMenuData, DockContextMenu } from './DockContextMenu';
import { useClickThrough } from './useClickThrough';
import { useDockKeys } from './useDockKeys';
import { useEdgeReveal } from './useEdgeReveal';
import { useSnippetExpansion } from './useSnippetExpansion';

// Only the page outside the shell shows the settings as an overlay; inside it they have a window.
const SettingsPanel = lazy(() => import('../settings/SettingsPanel').then((m) => ({ default: m.SettingsPanel })));
// The overlays are not needed for the bar's first paint: they load right after it.
const quickPaste = lazyView(() => import('../overlays/QuickPaste').then((m) => m.QuickPaste));
const commandPalette = lazyView(() => import('../overlays/CommandPalette').then((m) => m.CommandPalette));
export const preloadOverlays = () => Promise.all([quickPaste.preload(), commandPalette.preload()]);

/** Root of the dock window. */
export function DockApp() {
  const isLoading = useDockStore((s) => s.isLoading);
  const workspaces = useDockStore((s) => s.workspaces);
  const shortcuts = useDockStore((s) => s.shortcuts);
  const barPosition = useDockStore((s) => s.barPosition);
  const autoHide = useDockStore((s) => s.autoHide);

  const [isSettingsOverlayOpen, setSettingsOverlayOpen] = useState(false);
  // Mounted from its first opening on, so that closing it keeps its tab and inputs.
  const [isSettingsOverlayMounted, setSettingsOverlayMounted] = useState(false);
  const [isPaletteOpen, setPaletteOpen] = useState(false);
  const [isQuickPasteOpen, setQuickPasteOpen] = useState(false);
  const [contextMenu, setContextMenu] = useState<ContextMenuData | null>(null);
  const [isRevealed, setRevealed] = useState(false);
  // Holds the bar: its horizontal span is where the screen edge brings a hidden bar back.
  const barSpanRef = useRef<HTMLDivElement>(null);

  const openSettings = useCallback(() => {
    if (isNativeShell) void nativeApi.openSettingsWindow();
    else {
      setSettingsOverlayMounted(true);
      setSettingsOverlayOpen(true);
    }
  }, []);

  const showQuickPaste = useCallback(() => {
    setRevealed(true);
    setPaletteOpen(false);
    setQuickPasteOpen(true);
  }, []);

  useEffect(() => {
    void useDockStore.getState().fetchWorkspaces();

    const unsubscribe = subscribeNative({
      // A reload makes the first workspace active; keep the one on screen, in the same write.
      'config-updated': () => void useDockStore.getState().fetchWorkspaces(useDockStore.getState().activeWorkspaceId),
      'clipboard-library-updated': (e) => void useClipboardStore.getState().applySavedLibrary(e.payload),
      'global-hotkey': (e) => {
        if (e.payload === 'quick-paste') showQuickPaste();
      },
    });

    // Another page of this origin changed the library (outside the shell).
    const onStorage = (e: StorageEvent) => {
      if (e.key === CLIPBOARD_STORAGE_KEY) void useClipboardStore.getState().loadLibrary();
    };
    window.addEventListener('storage', onStorage);
    window.addEventListener('open-quick-paste', showQuickPaste);

    return () => {
      unsubscribe();
      window.removeEventListener('storage', onStorage);
      window.removeEventListener('open-quick-paste', showQuickPaste);
    };
  }, [showQuickPaste]);

  useEffect(() => {
    if (isLoading) return undefined;
    // The bar comes first: the library (with screenshots, a hundred megabytes to receive and read)
    // loads once the bar has painted, in the same turn as the widget's load, so they share it.
    return afterNextPaint(() => {
      void useClipboardStore.getState().loadLibrary();
      void preloadOverlays();
    });
  }, [isLoading]);

  useDockKeys(shortcuts, workspaces, {
    toggleQuickPaste: () => {
      setPaletteOpen(false);
      setQuickPasteOpen((open) => !open);
    },
    openClipboardLibrary: () => {
      nativeApi.openClipboardLibraryWindow().catch((err) => {
        console.error('Falha ao abrir a biblioteca de clipboard:', err);
      });
    },
    togglePalette: () => {
      setQuickPasteOpen(false);
      setPaletteOpen((open) => !open);
    },
    openSettings,
    toggleRevealed: () => setRevealed((r) => !r),
    selectWorkspace: (id) => useDockStore.getState().setActiveWorkspace(id),
    addPickedApp: () => void addPickedApp(),
  });

  useSnippetExpansion();

  const overlayOpen = isPaletteOpen || isQuickPasteOpen || isSettingsOverlayOpen || contextMenu !== null;
  useClickThrough(isNativeShell, overlayOpen, [isPaletteOpen, isQuickPasteOpen, isSettingsOverlayOpen, contextMenu]);

  const shown = !autoHide || isRevealed;
  const hidden = !isLoading && !shown;
  const reveal = useCallback(() => setRevealed(true), []);
  const conceal = useCallback(() => setRevealed(false), []);
  useEdgeReveal(isNativeShell && !isLoading && autoHide, hidden, barPosition, barSpanRef, reveal, conceal);

  const onAppContextMenu = useCallback((at: MenuPoint, app: PinnedApp) => {
    setContextMenu({ type: 'app', app, x: at.clientX, y: at.clientY });
  }, []);
  const onDockContextMenu = useCallback((e: MouseEvent) => {
    setContextMenu({ type: 'dock', x: e.clientX, y: e.clientY });
  }, []);
  const closeContextMenu = useCallback(() => setContextMenu(null), []);

  if (isLoading) {
    return (
      <div data-view="main" className="pointer-events-none fixed inset-0 flex items-center justify-center">
        <div
          role="status"
          className="rounded-xl border border-white/10 bg-black/60 px-4 py-2 text-sm font-medium text-white/90 shadow-lg backdrop-blur-md"
        >
          Carregando Norvix Dock...
        </div>
      </div>
    );
  }

  const { launchApp, togglePinApp, removeAppFromWorkspace } = useDockStore.getState();

  return (
    <div data-view="main">
      {!shown && (
        <div data-testid="hot-strip" aria-hidden="true" style={hotStripStyle(barPosition)} onMouseEnter={reveal} />
      )}
      <div
        data-testid="bar-container"
        className={shown ? undefined : 'dock-hidden'}
        style={barContainerStyle(barPosition, shown)}
      >
        <div
          ref={barSpanRef}
          // As wide as the bar, which is never wider than the container.
          style={{ minWidth: 0, maxWidth: '100%' }}
          onMouseEnter={reveal}
          onMouseLeave={conceal}
        >
          <DockBar
            onOpenSettings={openSettings}
            onAppContextMenu={onAppContextMenu}
            onDockContextMenu={onDockContextMenu}
          />
        </div>
      </div>
      {isPaletteOpen && (
        <Suspense fallback={null}>
          <commandPalette.View isOpen onClose={() => setPaletteOpen(false)} onOpenSettings={openSettings} />
        </Suspense>
      )}
      {isQuickPasteOpen && (
        <Suspense fallback={null}>
          <quickPaste.View isOpen onClose={() => setQuickPasteOpen(false)} />
        </Suspense>
      )}
      <DockContextMenu
        data={contextMenu}
        onClose={closeContextMenu}
        onOpenSettings={openSettings}
        onTogglePinApp={(id) => togglePinApp(id)}
        onRemoveApp={(id) => removeAppFromWorkspace(id)}
        onLaunchApp={(path) => void launchApp(path)}
      />
      {isSettingsOverlayMounted && (
        <Suspense fallback={null}>
          <SettingsPanel isOpen={isSettingsOverlayOpen} onClose={() => setSettingsOverlayOpen(false)} />
        </Suspense>
      )}
    </div>
  );
}
