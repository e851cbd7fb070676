import { type RefObject, useEffect, useRef } from 'react';
import { subscribeNative } from '../native/nativeEvents';
import { barEdge } from '../rules/dockLayout';
import type { BarPosition, Unrecognised } from '../types';
import { asPosition } from './cursorPayload';

/** A pointer outside the window, pushed against the screen edge beyond it, as the shell tells it. */
interface ScreenEdgePointer {
  edge: BarPosition;
  /** Page x of the pointer. */
  x: number;
}

/** The `cursor-moved` payload read as a pointer at the screen edge; null for anything else. */
function screenEdgeOf(payload: unknown): ScreenEdgePointer | null {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return null;
  const { edge, x } = payload as { edge?: unknown; x?: unknown };
  if ((edge !== 'top' && edge !== 'bottom') || typeof x !== 'number' || !Number.isFinite(x)) return null;
  return { edge, x };
}

/**
 * Brings a hidden bar back when the pointer is pushed against the screen edge beyond the bar's
 * edge of the window, within the bar's horizontal span (`span`): the window sits a few pixels off
 * the screen's edge, often with a panel between, so the strip inside the window is not where a
 * user pushes the pointer. A bar brought back so is sent away again (`conceal`) once the pointer
 * goes anywhere but the bar or the way between it and that edge: having never entered the bar, it
 * would never leave it.
 */
export function useEdgeReveal(
  enabled: boolean,
  hidden: boolean,
  barPosition: BarPosition | Unrecognised,
  span: RefObject<HTMLElement>,
  reveal: () => void,
  conceal: () => void,
): void {
  const actions = useRef({ reveal, conceal });
  actions.current = { reveal, conceal };
  // Whether the bar now shown was brought back by the edge and the pointer has not reached it yet.
  const byEdge = useRef(false);
  if (hidden) byEdge.current = false;
  const hiddenRef = useRef(hidden);
  hiddenRef.current = hidden;
  useEffect(() => {
    if (!enabled) return undefined;
    const edge = barEdge(barPosition);
    return subscribeNative({
      'cursor-moved': (e) => {
        // A bar shown by other means is left to them: no layout read every 45 ms.
        if (!hiddenRef.current && !byEdge.current) return;
        const r = span.current?.getBoundingClientRect();
        const at = screenEdgeOf(e.payload);
        if (at && at.edge === edge && r && at.x >= r.left && at.x <= r.right) {
          if (hiddenRef.current) {
            byEdge.current = true;
            actions.current.reveal();
          }
          return;
        }
        if (!byEdge.current || hiddenRef.current || !r) return;
        const point = asPosition(e.payload);
        const onTheWay =
          point !== null &&
          point[0] >= r.left &&
          point[0] <= r.right &&
          (edge === 'top' ? point[1] <= r.bottom : point[1] >= r.top);
        if (onTheWay) {
          // Over the bar its own enter and leave govern from now on.
          if (point[1] >= r.top && point[1] <= r.bottom) byEdge.current = false;
          return;
        }
        byEdge.current = false;
        actions.current.conceal();
      },
    });
  }, [enabled, barPosition, span]);
}
