// What the bar's widgets share: the tile's look, the popover panel and its open state.
import { type ReactNode, type RefObject, useCallback, useLayoutEffect, useRef, useState } from 'react';
import { type Tone, barPercent, meterWidth } from '../rules/widgetFormats';
import { useFocusReturn } from '../hooks/useFocusScope';
import { useDockStore } from '../stores/dockStore';
import { LAYER } from '../rules/layers';
import { useShiftInside } from '../hooks/useShiftInside';

/**
 * A surface other than the common glass: the tint of a tile whose popover is open, the drop
 * zone's highlight while something is dragged over it, the terminal's black screen.
 */
export type Tint = 'blue' | 'amber' | 'purple' | 'drop' | 'terminal' | 'terminal-busy';

const SOFT_SHADOW = 'shadow-lg shadow-black/30';

const TINTS: Record<Tint, string> = {
  blue: 'bg-blue-500/20 border-blue-400/50 ' + SOFT_SHADOW,
  amber: 'bg-amber-500/20 border-amber-400/50 ' + SOFT_SHADOW,
  purple: 'bg-purple-500/20 border-purple-400/50 ' + SOFT_SHADOW,
  drop: 'scale-105 border-2 border-blue-400 bg-blue-500/30 ' + SOFT_SHADOW,
  terminal: 'bg-black/85 border-emerald-500/30 ' + SOFT_SHADOW,
  'terminal-busy': 'bg-black/85 border-emerald-400/70 shadow-[0_0_10px_rgba(52,211,153,0.45)]',
};

export const TONE_TEXT: Record<Tone, string> = {
  rose: 'text-rose-400',
  amber: 'text-amber-400',
  green: 'text-emerald-400',
};

export const TONE_BAR: Record<Tone, string> = {
  rose: 'bg-rose-400',
  amber: 'bg-amber-400',
  green: 'bg-emerald-400',
};

/** Status badge: text, background at 20 %, border at 40 %. */
export const TONE_BADGE: Record<Tone, string> = {
  rose: 'text-rose-300 bg-rose-500/20 border-rose-400/40',
  amber: 'text-amber-300 bg-amber-500/20 border-amber-400/40',
  green: 'text-emerald-300 bg-emerald-500/20 border-emerald-400/40',
};

const FOCUS = 'outline-none focus-visible:ring-2 focus-visible:ring-white/70';

/**
 * What a tile draws behind itself: the bar's background once more (the bar sets
 * `--tile-underlay`), which makes a tile darker than the bar. A backdrop blur drew the same, since
 * nothing but the bar's uniform background lies behind a tile, but it is a layer of its own that
 * the renderer blurs again for every frame of the window. It lies under the tile's own background
 * because the bar is a stacking context and a tile is not; a scaled tile is one, so the drop
 * zone's highlight keeps a copy of what lies behind it (unblurred, which looks the same).
 */
export const UNDERLAY =
  'before:absolute before:-inset-px before:-z-10 before:rounded-[inherit] before:bg-[var(--tile-underlay)]';
const BACKDROP_COPY = 'backdrop-brightness-100';

/** Class of a tile: the common glass look, or another surface. */
export function tileClass(tint: Tint | null, extra = ''): string {
  const surface = tint ? TINTS[tint] : `bg-white/10 hover:bg-white/15 border-white/20 ${SOFT_SHADOW}`;
  const under = tint === 'drop' ? BACKDROP_COPY : UNDERLAY;
  return `relative h-12 shrink-0 rounded-2xl border ${surface} text-white ${under} transition duration-200 ${FOCUS} ${extra}`;
}

/** Small icon-only button inside a tile or a popover; its label is also its tooltip. */
export function IconButton(props: {
  label: string;
  onClick: () => void;
  className?: string;
  /** Replaces the tile look (a row's small buttons have their own). */
  look?: string;
  /** -1 for a button reached with the arrows of the list that holds it. */
  tabIndex?: number;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      tabIndex={props.tabIndex}
      title={props.label}
      aria-label={props.label}
      onClick={(e) => {
        e.stopPropagation();
        props.onClick();
      }}
      className={`${props.look ?? `flex items-center justify-center rounded-md transition-colors hover:bg-white/15 ${FOCUS}`} ${props.className ?? ''}`}
    >
      {props.children}
    </button>
  );
}

/**
 * Open state of a widget's popover. Only its widget opens and closes it (and the quota panel's
 * own button): neither Escape nor a press elsewhere does. `anchorRef` goes on the element that
 * holds the tile and the popover.
 */
export function usePopover() {
  const [open, setOpen] = useState(false);
  const anchorRef = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  const toggle = useCallback(() => setOpen((o) => !o), []);
  return { open, toggle, close, anchorRef };
}

/**
 * The panel over a widget. It opens toward the inside of the dock window: upward from a bar at
 * the bottom edge, downward from one at the top, 64 px from the widget's far edge either way.
 */
export function WidgetPopover(props: {
  label: string;
  /** Centred on the widget, or aligned with its right edge. */
  align?: 'center' | 'right';
  className: string;
  children: ReactNode;
}) {
  const fromTop = useDockStore((s) => s.barPosition) === 'top';
  const ref = useRef<HTMLDivElement>(null);
  useFocusReturn(ref, true);
  const edge = fromTop ? 'top-16' : 'bottom-16';
  const place = props.align === 'right' ? 'right-0' : 'left-1/2 -translate-x-1/2';
  const shift = useShiftInside(ref);
  return (
    <div
      ref={ref}
      role="dialog"
      aria-label={props.label}
      data-opens={fromTop ? 'down' : 'up'}
      onClick={(e) => e.stopPropagation()}
      style={{ zIndex: LAYER.widgetPopover, ...shift }}
      className={`absolute ${edge} ${place} rounded-2xl border border-white/20 bg-neutral-900/95 text-white shadow-2xl shadow-black/60 backdrop-blur-xl ${props.className}`}
    >
      {props.children}
    </div>
  );
}

/** Width of `track` in CSS px, followed as it changes; 0 until it has been laid out. */
function useTrackWidth(track: RefObject<HTMLElement>): number {
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = track.current;
    if (!el) return undefined;
    setWidth(el.getBoundingClientRect().width);
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => setWidth(el.getBoundingClientRect().width));
    observer.observe(el);
    return () => observer.disconnect();
  }, [track]);
  return width;
}

/**
 * A thin bar on a faint track, as wide as `percent` (capped at 100), in whole device pixels.
 * A reading that draws the same width changes nothing on screen, and a new width is reached over
 * `durationMs` in one step per device pixel: each frame of the animation shows a change, and
 * software rendering paints no frame that shows none.
 */
export function Meter(props: { percent: number; className: string; height?: string; durationMs?: number }) {
  const track = useRef<HTMLDivElement>(null);
  const fill = useRef<HTMLDivElement>(null);
  const trackWidth = useTrackWidth(track);
  const ratio = window.devicePixelRatio || 1;
  // Before layout (and where nothing is laid out) the width is the percentage itself.
  const px = trackWidth > 0 ? meterWidth(trackWidth, props.percent, ratio) : null;
  const drawn = useRef<number | null>(null);
  const running = useRef<Animation | null>(null);
  const duration = props.durationMs ?? 500;

  useLayoutEffect(() => {
    let from = drawn.current;
    drawn.current = px;
    const el = fill.current;
    if (from === null || px === null || from === px || !el || typeof el.animate !== 'function') return;
    // A change during an animation goes on from the width on screen.
    if (running.current?.playState === 'running') from = parseFloat(getComputedStyle(el).width) || from;
    running.current?.cancel();
    const steps = Math.max(1, Math.round(Math.abs(px - from) * ratio));
    running.current = el.animate([{ width: `${from}px` }, { width: `${px}px` }], {
      duration,
      easing: `steps(${steps}, jump-end)`,
    });
  }, [px, ratio, duration]);

  return (
    <div ref={track} className={`${props.height ?? 'h-1'} w-full overflow-hidden rounded-full bg-white/10`}>
      <div
        ref={fill}
        data-meter-fill
        className={`h-full rounded-full ${props.className}`}
        style={{ width: px === null ? `${barPercent(props.percent)}%` : `${px}px` }}
      />
    </div>
  );
}
