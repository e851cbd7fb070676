import { GripVertical, SlidersVertical } from 'lucide-react';
import { type DragEvent, type MouseEvent, useRef } from 'react';
import { usePolling } from '../hooks/usePolling';
import {
  BAR_HOVER_BORDER,
  barShadow,
  barTheme,
  drawnIconSize,
  separatorHeight,
  settingsButtonSide,
} from '../rules/dockLayout';
import { nativeApi } from '../native/nativeApi';
import { useDockStore } from '../stores/dockStore';
import type { PinnedApp } from '../types';
import { widgetFor } from '../widgets/registry';
import { DockAppIcon } from './DockAppIcon';
import { useBarHover } from './useBarHover';
import { WorkspaceSwitcher } from './WorkspaceSwitcher';

export const WINDOW_LIST_PERIOD_MS = 4000;
export const UPDATE_CHECK_PERIOD_MS = 4 * 60 * 60 * 1000;

export interface DockBarProps {
  onOpenSettings?: () => void;
  onAppContextMenu: (e: MouseEvent, app: PinnedApp) => void;
  onDockContextMenu: (e: MouseEvent) => void;
}

function Separator({ height }: { height: number }) {
  return (
    // A line between groups for the eye; the toolbar's groups need no announcing.
    <div
      role="separator"
      aria-hidden="true"
      aria-orientation="vertical"
      className="w-px shrink-0 rounded-full bg-white/15"
      style={{ height }}
    />
  );
}

function UpdateDot({ downloaded }: { downloaded: boolean }) {
  const label = downloaded ? 'Atualização pronta para reiniciar!' : 'Nova atualização disponível';
  return (
    <span
      role="status"
      title={label}
      aria-label={label}
      className={`absolute -right-1 -top-1 h-2.5 w-2.5 rounded-full ring-2 ring-neutral-950 ${downloaded ? '' : 'animate-pulse-stepped'}`}
      style={{ background: downloaded ? '#34d399' : '#22d3ee' }}
    />
  );
}

/** The visible bar: workspace dots, pinned applications, widgets, settings and drag handle. */
export function DockBar({ onOpenSettings, onAppContextMenu, onDockContextMenu }: DockBarProps) {
  const workspaces = useDockStore((s) => s.workspaces);
  const activeWorkspaceId = useDockStore((s) => s.activeWorkspaceId);
  const theme = useDockStore((s) => s.theme);
  const iconSize = useDockStore((s) => drawnIconSize(s.iconSize));
  const hasUpdate = useDockStore((s) => s.updateInfo?.has_update === true);
  const isUpdateDownloaded = useDockStore((s) => s.isUpdateDownloaded);
  const { hovered, handlers: hoverHandlers } = useBarHover();
  // Position of the pinned application this bar is dragging; null for any other drag.
  const dragIndex = useRef<number | null>(null);

  usePolling({ request: () => useDockStore.getState().fetchOpenWindows(), periodMs: WINDOW_LIST_PERIOD_MS });
  usePolling({ request: () => useDockStore.getState().checkForUpdates(), periodMs: UPDATE_CHECK_PERIOD_MS });

  const active = workspaces.find((ws) => ws.id === activeWorkspaceId) ?? workspaces[0];
  if (!active) return null;

  const look = barTheme(theme);
  const sepHeight = separatorHeight(iconSize);
  const side = settingsButtonSide(iconSize);

  const onDragStart = (e: DragEvent, index: number) => {
    dragIndex.current = index;
    e.dataTransfer.effectAllowed = 'move';
    // Some engines start no drag without data.
    e.dataTransfer.setData('text/plain', active.pinned_apps[index]?.name ?? '');
  };
  const onDragOver = (e: DragEvent) => {
    e.preventDefault();
  };
  const onDrop = (e: DragEvent, index: number) => {
    e.preventDefault();
    const from = dragIndex.current;
    dragIndex.current = null;
    if (from !== null && from !== index) useDockStore.getState().reorderApps(from, index);
  };
  // A drag that ends anywhere (cancelled, dropped outside) is over for the bar.
  const onDragEnd = () => {
    dragIndex.current = null;
  };

  const startDrag = () => void nativeApi.startDragWindow();

  return (
    <div
      data-testid="dock-bar"
      data-theme={theme}
      className="isolate flex items-center gap-2.5 rounded-3xl border px-4 py-2 transition-[border-color,box-shadow] duration-300"
      style={{
        // The container takes no pointer events; the bar does (unless the container hides it).
        pointerEvents: 'auto',
        // No backdrop blur: nothing in the page lies behind the bar, and the desktop behind the
        // window is never blurred by the page, so it would cost every frame and show nothing.
        background: look.background,
        // What the tiles draw behind themselves (see tileClass).
        ['--tile-underlay' as string]: look.background,
        borderColor: hovered ? BAR_HOVER_BORDER : look.border,
        boxShadow: barShadow(active.color),
      }}
      {...hoverHandlers}
      onMouseDown={(e) => {
        if (e.button === 0 && e.target === e.currentTarget) startDrag();
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        onDockContextMenu(e);
      }}
    >
      <WorkspaceSwitcher />
      <Separator height={sepHeight} />
      <div className="flex items-center gap-2">
        {active.pinned_apps.map((app, i) => (
          <DockAppIcon
            key={app.id}
            app={app}
            index={i}
            activeColor={active.color}
            onContextMenu={onAppContextMenu}
            onDragStart={onDragStart}
            onDragOver={onDragOver}
            onDrop={onDrop}
            onDragEnd={onDragEnd}
          />
        ))}
      </div>
      {active.widgets.length > 0 && <Separator height={sepHeight} />}
      {active.widgets.length > 0 && (
        <div className="flex items-center gap-2">
          {active.widgets.map((w) => {
            const Widget = widgetFor(w.widget_type);
            return Widget ? <Widget key={w.id} /> : null;
          })}
        </div>
      )}
      {onOpenSettings && <Separator height={sepHeight} />}
      {onOpenSettings && (
        <button
          type="button"
          title="Ajustes do Norvix Dock"
          aria-label="Ajustes do Norvix Dock"
          onClick={onOpenSettings}
          className="relative flex shrink-0 items-center justify-center rounded-xl bg-white/5 text-white/80 outline-none transition-colors duration-200 hover:bg-white/15 hover:text-white focus-visible:ring-2 focus-visible:ring-cyan-400/80"
          style={{ width: side, height: side }}
        >
          <SlidersVertical size={16} />
          {hasUpdate && <UpdateDot downloaded={isUpdateDownloaded} />}
        </button>
      )}
      <div
        data-drag-region
        role="img"
        title="Clique e segure para arrastar o Dock para outro local ou monitor"
        aria-label="Clique e segure para arrastar o Dock para outro local ou monitor"
        className="flex shrink-0 cursor-grab items-center px-1.5 text-white/40 transition-colors hover:text-white/80 active:cursor-grabbing"
        style={{ height: side }}
        onMouseDown={(e) => {
          if (e.button !== 0) return;
          e.preventDefault();
          e.stopPropagation();
          startDrag();
        }}
      >
        <GripVertical size={16} />
      </div>
    </div>
  );
}
