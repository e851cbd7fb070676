import { type DragEvent, type FocusEvent, type KeyboardEvent, useEffect, useState } from 'react';
import { useTimeout } from '../hooks/useTimeout';
import { windowOf } from '../rules/apps';
import { useDockStore } from '../stores/dockStore';
import { useReadingsStore } from '../stores/readingsStore';
import type { PinnedApp } from '../types';
import { appIconFor } from './appIcons';
import { WindowPopover } from './WindowPopover';
import { useAimedHover } from './useAimedHover';
import { namedKey } from '../rules/keyIdentity';
import { type MenuPoint, menuPointOf, opensContextMenu } from '../rules/menuKeys';
import { hasVisibleFocus, NameTip } from './NameTip';

const BOUNCE_MS = 800;

export interface DockAppIconProps {
  app: PinnedApp;
  index: number;
  /** The size the bar draws it at (the stored one, made smaller to fit the window). */
  size: number;
  /** The name and the window popover open below the icon (a bar at the window's top edge), toward the inside. */
  below: boolean;
  activeColor: string;
  /** A right-click at the event's point, or the Menu key or Shift+F10 on the focused icon. */
  onContextMenu: (at: MenuPoint, app: PinnedApp) => void;
  onDragStart: (e: DragEvent, index: number) => void;
  onDragOver: (e: DragEvent) => void;
  onDrop: (e: DragEvent, index: number) => void;
  onDragEnd?: (e: DragEvent) => void;
}

/** One pinned application: launch or bring to front, running mark, window popover, drag to reorder. */
export function DockAppIcon({
  app,
  index,
  size: iconSize,
  below,
  activeColor,
  onContextMenu,
  onDragStart,
  onDragOver,
  onDrop,
  onDragEnd,
}: DockAppIconProps) {
  const win = useReadingsStore((s) => windowOf(app, s.openWindows));
  const { hovered, handlers: hoverHandlers } = useAimedHover();
  // A keyboard focus on the button shows what a hover shows; Down or Up opens the window popover.
  const [keyFocus, setKeyFocus] = useState(false);
  const [popoverByKey, setPopoverByKey] = useState(false);
  const [bouncing, setBouncing] = useState(false);
  const bounceEnd = useTimeout();

  const running = win !== null || app.is_running;
  const Icon = appIconFor(app.icon_name);

  const onClick = () => {
    setBouncing(true);
    bounceEnd.restart(() => setBouncing(false), BOUNCE_MS);
    const { focusWindow, launchApp } = useDockStore.getState();
    if (win) void focusWindow(win.id);
    else void launchApp(app.exec_path);
  };

  // An application that stops running closes the keyboard's popover for good: it must not come
  // back, taking the focus, when the application runs again.
  useEffect(() => {
    if (!running) setPopoverByKey(false);
  }, [running]);

  const showPopover = running && (hovered || popoverByKey);
  const showName = !showPopover && (hovered || keyFocus);

  const onKeyDown = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (opensContextMenu(e)) {
      e.preventDefault();
      e.stopPropagation();
      onContextMenu(menuPointOf(e.currentTarget), app);
      return;
    }
    const key = namedKey(e);
    if ((key === 'ArrowDown' || key === 'ArrowUp') && running && !e.altKey && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      setPopoverByKey(true);
    }
  };
  // The keyboard's popover closes once the focus has left the icon and its popover.
  const onBlurHolder = (e: FocusEvent<HTMLDivElement>) => {
    if (!(e.relatedTarget instanceof Node && e.currentTarget.contains(e.relatedTarget))) setPopoverByKey(false);
  };

  const lift = hovered && !bouncing ? '-translate-y-2 scale-110' : '';
  const fill = hovered ? 'from-white/30 to-white/10' : 'from-white/20 to-white/5';

  return (
    <div className="relative flex flex-col items-center" {...hoverHandlers} onBlur={onBlurHolder}>
      {showPopover && (
        <WindowPopover
          below={below}
          takeFocus={popoverByKey}
          onDismiss={() => setPopoverByKey(false)}
          appName={app.name}
          windowInfo={win}
          onFocus={() => win && void useDockStore.getState().focusWindow(win.id)}
          onCloseWindow={() => win && void useDockStore.getState().closeWindow(win.id)}
        />
      )}
      {showName && <NameTip name={app.name} below={below} />}
      <button
        type="button"
        aria-label={app.name}
        draggable
        onClick={onClick}
        onKeyDown={onKeyDown}
        onFocus={(e) => setKeyFocus(hasVisibleFocus(e.currentTarget))}
        onBlur={() => setKeyFocus(false)}
        onContextMenu={(e) => {
          e.preventDefault();
          e.stopPropagation();
          onContextMenu(e, app);
        }}
        onDragStart={(e) => onDragStart(e, index)}
        onDragOver={onDragOver}
        onDrop={(e) => onDrop(e, index)}
        onDragEnd={onDragEnd}
        className={`flex items-center justify-center rounded-2xl border border-white/25 bg-gradient-to-b ${fill} ${lift} shadow-[inset_0_1px_0_rgba(255,255,255,0.25)] outline-none transition-all duration-200 ease-out active:scale-90 focus-visible:ring-2 focus-visible:ring-cyan-400/80 ${
          bouncing ? 'animate-dock-bounce' : ''
        }`}
        style={{ width: iconSize, height: iconSize }}
      >
        <Icon className="text-white drop-shadow" size={Math.round(iconSize * 0.5)} strokeWidth={1.75} />
      </button>
      {running && (
        <span
          data-testid="running-dot"
          className="absolute left-1/2 h-1.5 w-1.5 -translate-x-1/2 rounded-full"
          style={{ bottom: -10, background: activeColor }}
        />
      )}
    </div>
  );
}
