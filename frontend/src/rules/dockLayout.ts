// Geometry and looks of the bar and its menus, as plain values.
import type { CSSProperties } from 'react';
import type { BarPosition, Theme, Unrecognised } from '../types';
import { LAYER } from './layers';
import { isTheme } from './names';

/** How far a hidden bar moves off its edge, in px. */
export const HIDE_SHIFT = 112;
/** Depth of the strip that reveals a hidden bar, in px. */
export const HOT_STRIP_DEPTH = 16;
/** Distance of the bar's container from the window edge, in px. */
export const BAR_EDGE_GAP = 12;
/** Padding of the bar's container on each side, in px: the bar may be the window's width less twice this. */
export const BAR_CONTAINER_PADDING = 8;
export const REVEAL_TRANSITION = '300ms cubic-bezier(0, 0, 0.2, 1)';

/** "top" puts the bar at the top edge; every other value at the bottom. */
export function barEdge(barPosition: BarPosition | Unrecognised): BarPosition {
  return barPosition === 'top' ? 'top' : 'bottom';
}

/** Style of the bar's container: at its edge, shifted off it and transparent while hidden. */
export function barContainerStyle(barPosition: BarPosition | Unrecognised, shown: boolean): CSSProperties {
  const edge = barEdge(barPosition);
  const shift = shown ? 0 : edge === 'top' ? -HIDE_SHIFT : HIDE_SHIFT;
  return {
    position: 'fixed',
    left: 0,
    right: 0,
    [edge]: BAR_EDGE_GAP,
    padding: BAR_CONTAINER_PADDING,
    display: 'flex',
    justifyContent: 'center',
    zIndex: LAYER.bar,
    pointerEvents: 'none',
    transform: `translateY(${shift}px)`,
    opacity: shown ? 1 : 0,
    transition: `transform ${REVEAL_TRANSITION}, opacity ${REVEAL_TRANSITION}`,
  };
}

/** Style of the strip along the bar edge that reveals a hidden bar. */
export function hotStripStyle(barPosition: BarPosition | Unrecognised): CSSProperties {
  return {
    position: 'fixed',
    left: 0,
    right: 0,
    [barEdge(barPosition)]: 0,
    height: HOT_STRIP_DEPTH,
    zIndex: LAYER.hotStrip,
    background: 'transparent',
    pointerEvents: 'auto',
  };
}

export const CONTEXT_MENU_SPAN = 200;
export const CONTEXT_MENU_LIFT = 140;

/** Top-left corner of a context menu opened at page point (x, y). */
export function contextMenuPosition(x: number, y: number, windowWidth: number): { left: number; top: number } {
  return { left: Math.min(x, windowWidth - CONTEXT_MENU_SPAN), top: Math.max(10, y - CONTEXT_MENU_LIFT) };
}

export interface BarTheme {
  background: string;
  border: string;
}

const THEMES: Record<Theme, BarTheme> = {
  glass: { background: 'rgba(0, 0, 0, 0.4)', border: 'rgba(255, 255, 255, 0.2)' },
  dark: { background: 'rgba(0, 0, 0, 0.9)', border: 'rgba(64, 64, 64, 0.6)' },
  neon: { background: 'rgba(2, 6, 23, 0.75)', border: 'rgba(34, 211, 238, 0.5)' },
};

/** The bar's look for `theme`; any unknown name looks like "glass". */
export function barTheme(theme: Theme | Unrecognised): BarTheme {
  return isTheme(theme) ? THEMES[theme] : THEMES.glass;
}

export const BAR_HOVER_BORDER = 'rgba(255, 255, 255, 0.3)';
const DROP_SHADOW = '0 20px 40px -15px rgba(0, 0, 0, 0.7)';

/** Drop shadow plus a glow in the workspace colour; a colour not written "#rrggbb" gets no glow. */
export function barShadow(color: string | undefined): string {
  return color && /^#[0-9a-fA-F]{6}$/.test(color) ? `${DROP_SHADOW}, 0 0 25px -5px ${color}33` : DROP_SHADOW;
}

/** The icon sizes the settings offer; the bar draws within them whatever the file holds. */
export const ICON_SIZE_MIN = 20;
export const ICON_SIZE_MAX = 64;

/** The size the bar draws icons at: the stored size kept within the settings' range. */
export function drawnIconSize(stored: number): number {
  if (Number.isNaN(stored)) return 48;
  return Math.min(ICON_SIZE_MAX, Math.max(ICON_SIZE_MIN, stored));
}

/** Height of the bar's separators and side of its settings button, from the icon size. */
export function separatorHeight(iconSize: number): number {
  return Math.round(iconSize * 0.65);
}

export function settingsButtonSide(iconSize: number): number {
  return Math.max(28, separatorHeight(iconSize));
}

/** Gap between two application icons of the bar, in px. */
export const APP_ICON_GAP = 8;

export interface FittedIcons {
  /** The size the application icons are drawn at. */
  size: number;
  /** Even at the smallest size the icons do not fit: their part of the bar scrolls sideways. */
  scrolls: boolean;
}

/**
 * The application icons' size that lets the bar fit `room` px: the drawn size of the stored one
 * while it fits, smaller as needed down to the settings' minimum, and past that the smallest size
 * with a scrolling row. `rest` is the width of everything in the bar but the icons and their gaps.
 */
export function fitIcons(stored: number, count: number, room: number, rest: number): FittedIcons {
  const wanted = drawnIconSize(stored);
  if (count <= 0) return { size: wanted, scrolls: false };
  const free = room - rest - APP_ICON_GAP * (count - 1);
  // A hair of slack: widths measured in fractions of a pixel must not cost a whole pixel.
  const fits = Math.floor(free / count + 1e-3);
  if (fits >= wanted) return { size: wanted, scrolls: false };
  if (fits >= ICON_SIZE_MIN) return { size: fits, scrolls: false };
  return { size: ICON_SIZE_MIN, scrolls: true };
}
