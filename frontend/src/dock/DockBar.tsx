import { GripVertical, SlidersVertical } from 'lucide-react';
import {
  type CSSProperties,
  type DragEvent,
  type FocusEvent,
  type MouseEvent,
  type WheelEvent,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
} from 'react';
import { usePolling } from '../hooks/usePolling';
import {
  APP_ICON_GAP,
  BAR_CONTAINER_PADDING,
  BAR_HOVER_BORDER,
  barEdge,
  barShadow,
  barTheme,
  drawnIconSize,
  type FittedIcons,
  fitIcons,
  separatorHeight,
  settingsButtonSide,
} from '../rules/dockLayout';
import { nativeApi } from '../native/nativeApi';
import { useDockStore } from '../stores/dockStore';
import { useReadingsStore } from '../stores/readingsStore';
import { useUpdateStore } from '../stores/updateStore';
import type { MenuPoint } from '../rules/menuKeys';
import type { PinnedApp } from '../types';
import { widgetFor } from '../widgets/registry';
import { DockAppIcon } from './DockAppIcon';
import { useBarHover } from './useBarHover';
import { WorkspaceSwitcher } from './WorkspaceSwitcher';

export const WINDOW_LIST_PERIOD_MS = 4000;
export const UPDATE_CHECK_PERIOD_MS = 4 * 60 * 60 * 1000;

export interface DockBarProps {
  onOpenSettings?: () => void;
  /** An application's menu, at a right-click's point or, from the keyboard, at its icon. */
  onAppContextMenu: (at: MenuPoint, app: PinnedApp) => void;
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

/** Gap between the parts of the bar, in px (the row's and the scrolling part's). */
const PART_GAP = 10;

const widthOf = (el: Element) => el.getBoundingClientRect().width;

/**
 * The application icons' size that keeps the bar inside the window, measured from the bar as
 * drawn: everything but the icons keeps its width whatever their size, so one reading settles it.
 */
function measureFit(bar: HTMLElement, scroller: HTMLElement, apps: HTMLElement, stored: number, count: number) {
  const parts = [...scroller.children];
  const content = parts.reduce((sum, el) => sum + widthOf(el), 0) + PART_GAP * Math.max(0, parts.length - 1);
  // The bar as wide as its parts want, whether or not the scrolling part is squeezed now.
  const natural = widthOf(bar) - widthOf(scroller) + content;
  const width = document.documentElement.clientWidth;
  // Nothing laid out (a page without layout): nothing to fit.
  if (width === 0) return null;
  const room = width - 2 * BAR_CONTAINER_PADDING;
  return fitIcons(stored, count, room, natural - widthOf(apps));
}

/**
 * The part of the bar that holds the applications and the widgets. When even the smallest icons
 * do not fit, it scrolls sideways; its box then reaches to the window's far edge so that the icons'
 * popovers and the widgets' panels are not cut off, and takes no pointer events itself there.
 */
function scrollerStyle(scrolls: boolean, edge: 'top' | 'bottom'): CSSProperties {
  if (!scrolls) return { gap: PART_GAP };
  const room = '100vh';
  const away = edge === 'top' ? 'Bottom' : 'Top';
  return {
    gap: PART_GAP,
    overflowX: 'auto',
    overflowY: 'hidden',
    scrollbarWidth: 'none',
    pointerEvents: 'none',
    [`padding${away}`]: room,
    [`margin${away}`]: `calc(-1 * ${room})`,
  };
}

/** The visible bar: workspace dots, pinned applications, widgets, settings and drag handle. */
export function DockBar({ onOpenSettings, onAppContextMenu, onDockContextMenu }: DockBarProps) {
  const workspaces = useDockStore((s) => s.workspaces);
  const activeWorkspaceId = useDockStore((s) => s.activeWorkspaceId);
  const theme = useDockStore((s) => s.theme);
  const storedIconSize = useDockStore((s) => s.iconSize);
  const iconSize = drawnIconSize(storedIconSize);
  const edge = useDockStore((s) => barEdge(s.barPosition));
  const hasUpdate = useUpdateStore((s) => s.updateInfo?.has_update === true);
  const isUpdateDownloaded = useUpdateStore((s) => s.isUpdateDownloaded);
  const { hovered, handlers: hoverHandlers } = useBarHover();
  // Position of the pinned application this bar is dragging; null for any other drag.
  const dragIndex = useRef<number | null>(null);
  const barRef = useRef<HTMLDivElement>(null);
  const scrollerRef = useRef<HTMLDivElement>(null);
  const appsRef = useRef<HTMLDivElement>(null);
  const [fit, setFit] = useState<FittedIcons>({ size: iconSize, scrolls: false });

  const active = workspaces.find((ws) => ws.id === activeWorkspaceId) ?? workspaces[0];
  const appCount = active?.pinned_apps.length ?? 0;

  // Fitted again when the workspace, its record or the icon size changes, and whenever a part or
  // the window changes its width; a reading that gives the same fit changes nothing. Not on every
  // render: a hover would measure the whole bar.
  const refit = useRef(() => {});
  refit.current = () => {
    const [bar, scroller, apps] = [barRef.current, scrollerRef.current, appsRef.current];
    if (!bar || !scroller || !apps) return;
    const next = measureFit(bar, scroller, apps, storedIconSize, appCount) ?? { size: iconSize, scrolls: false };
    setFit((now) => (now.size === next.size && now.scrolls === next.scrolls ? now : next));
  };
  useLayoutEffect(() => {
    refit.current();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => refit.current());
    for (const el of [barRef.current, ...(barRef.current?.children ?? []), ...(scrollerRef.current?.children ?? [])]) {
      if (el) observer.observe(el);
    }
    return () => observer.disconnect();
  }, [active, storedIconSize, edge]);
  useEffect(() => {
    const onResize = () => refit.current();
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);

  usePolling({ request: () => useReadingsStore.getState().fetchOpenWindows(), periodMs: WINDOW_LIST_PERIOD_MS });
  usePolling({ request: () => useUpdateStore.getState().checkForUpdates(), periodMs: UPDATE_CHECK_PERIOD_MS });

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

  // Tab onto an application or widget that the sideways scroll hides in part brings it whole into
  // view, whatever the engine does for the focused control alone. A control inside a widget's
  // panel moves nothing.
  const onFocus = (e: FocusEvent<HTMLDivElement>) => {
    const box = e.currentTarget;
    if (!fit.scrolls || !(e.target instanceof Element) || e.target.closest('[role="dialog"]')) return;
    let item: Element = e.target;
    while (item.parentElement && item.parentElement.parentElement !== box) item = item.parentElement;
    if (item.parentElement?.parentElement !== box) return;
    const shown = box.getBoundingClientRect();
    const r = item.getBoundingClientRect();
    if (r.left < shown.left) box.scrollLeft -= shown.left - r.left;
    else if (r.right > shown.right) box.scrollLeft += r.right - shown.right;
  };

  // A mouse wheel turns the scrolling part sideways (a sideways scroll goes through as it is).
  const onWheel = (e: WheelEvent<HTMLDivElement>) => {
    if (!fit.scrolls || Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
    e.currentTarget.scrollLeft += e.deltaY;
  };

  return (
    <div
      ref={barRef}
      data-testid="dock-bar"
      data-theme={theme}
      className="isolate flex items-center gap-2.5 rounded-3xl border px-4 py-2 transition-[border-color,box-shadow] duration-300"
      style={{
        // The container takes no pointer events; the bar does (unless the container hides it).
        pointerEvents: 'auto',
        // Never wider than the window: the applications' part gives way.
        maxWidth: '100%',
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
      <div
        ref={scrollerRef}
        data-testid="bar-apps-and-widgets"
        data-scrolls={fit.scrolls || undefined}
        className="flex min-w-0 items-center"
        style={scrollerStyle(fit.scrolls, edge)}
        onWheel={onWheel}
        onFocus={onFocus}
      >
        <div ref={appsRef} className="pointer-events-auto flex shrink-0 items-center" style={{ gap: APP_ICON_GAP }}>
          {active.pinned_apps.map((app, i) => (
            <DockAppIcon
              key={app.id}
              app={app}
              index={i}
              size={fit.size}
              below={edge === 'top'}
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
          <div className="pointer-events-auto flex shrink-0 items-center gap-2">
            {active.widgets.map((w) => {
              const Widget = widgetFor(w.widget_type);
              return Widget ? <Widget key={w.id} /> : null;
            })}
          </div>
        )}
      </div>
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
