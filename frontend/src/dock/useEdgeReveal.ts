import { type RefObject, useEffect, useRef } from 'react';
import { subscribeNative } from '../native/nativeEvents';
import { barEdge } from '../rules/dockLayout';
import type { BarPosition, Unrecognised } from '../types';

/** A pointer outside the window, pushed against the screen edge beyond it, as the shell tells it. */
export interface ScreenEdgePointer {
  edge: BarPosition;
  /** Page x of the pointer. */
  x: number;
}

/** The `cursor-moved` payload read as a pointer at the screen edge; null for anything else. */
export function screenEdgeOf(payload: unknown): ScreenEdgePointer | null {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return null;
  const { edge, x } = payload as { edge?: unknown; x?: unknown };
  if ((edge !== 'top' && edge !== 'bottom') || typeof x !== 'number' || !Number.isFinite(x)) return null;
  return { edge, x };
}

/**
 * Brings a hidden bar back when the pointer is pushed against the screen edge beyond the bar's
 * edge of the window, within the bar's horizontal span (`span`): the window sits a few pixels off
 * the screen's edge, often with a panel between, so the strip inside the window is not where a
 * user pushes the pointer.
 */
export function useEdgeReveal(
  enabled: boolean,
  barPosition: BarPosition | Unrecognised,
  span: RefObject<HTMLElement>,
  reveal: () => void,
): void {
  const revealRef = useRef(reveal);
  revealRef.current = reveal;
  useEffect(() => {
    if (!enabled) return undefined;
    const edge = barEdge(barPosition);
    return subscribeNative({
      'cursor-moved': (e) => {
        const at = screenEdgeOf(e.payload);
        if (!at || at.edge !== edge) return;
        const r = span.current?.getBoundingClientRect();
        if (r && at.x >= r.left && at.x <= r.right) revealRef.current();
      },
    });
  }, [enabled, barPosition, span]);
}
