import { useEffect, useRef } from 'react';
import { matchesShortcut } from '../rules/shortcuts';
import type { ShortcutConfig, Workspace } from '../types';

export interface DockKeyActions {
  toggleQuickPaste: () => void;
  openClipboardLibrary: () => void;
  togglePalette: () => void;
  openSettings: () => void;
  toggleRevealed: () => void;
  selectWorkspace: (id: string) => void;
  addPickedApp: () => void;
}

/** Handles one key-down in the dock window; true when it acted. The first rule that matches wins. */
export function handleDockKey(
  e: KeyboardEvent,
  shortcuts: ShortcutConfig,
  workspaces: readonly Workspace[],
  act: DockKeyActions,
): boolean {
  const rules: Array<[string, () => void]> = [
    [shortcuts.quick_paste, act.toggleQuickPaste],
    [shortcuts.clipboard_library, act.openClipboardLibrary],
    [shortcuts.command_palette, act.togglePalette],
    [shortcuts.settings, act.openSettings],
    [shortcuts.toggle_dock, act.toggleRevealed],
  ];
  for (const [accelerator, action] of rules) {
    if (matchesShortcut(e, accelerator)) {
      e.preventDefault();
      action();
      return true;
    }
  }
  if (e.altKey && e.code === 'Space') {
    e.preventDefault();
    act.togglePalette();
    return true;
  }
  if (!(e.ctrlKey && e.altKey)) return false;
  let acted = false;
  const n = Number.parseInt(e.key, 10);
  if (n >= 1 && n <= workspaces.length) {
    e.preventDefault();
    act.selectWorkspace(workspaces[n - 1].id);
    acted = true;
  }
  if (e.key.toLowerCase() === 'n' || e.code === 'KeyN') {
    e.preventDefault();
    act.addPickedApp();
    acted = true;
  }
  return acted;
}

/** The dock window's key-down listener, rebound when the workspaces or accelerators change. */
export function useDockKeys(
  shortcuts: ShortcutConfig,
  workspaces: readonly Workspace[],
  actions: DockKeyActions,
): void {
  const actionsRef = useRef(actions);
  actionsRef.current = actions;
  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => void handleDockKey(e, shortcuts, workspaces, actionsRef.current);
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [shortcuts, workspaces]);
}
