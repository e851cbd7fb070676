import { type CSSProperties, type RefObject, useLayoutEffect, useState } from 'react';

/**
 * Sideways shift, in px, that keeps a popup of the bar (an icon's name or window popover, a
 * widget's panel) inside what shows it: the window, and the bar's scrolling part when it scrolls,
 * since that part cuts off whatever reaches past its ends. Measured once, as the popup opens; the
 * answer is the style that moves it, empty when it fits.
 */
export function useShiftInside(ref: RefObject<HTMLElement>): CSSProperties {
  const [shift, setShift] = useState(0);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const r = el.getBoundingClientRect();
    const clip = el.parentElement?.closest('[data-scrolls]')?.getBoundingClientRect();
    const lo = Math.max(0, clip?.left ?? 0);
    const hi = Math.min(document.documentElement.clientWidth, clip?.right ?? Infinity);
    const by = r.left < lo ? lo - r.left : r.right > hi ? hi - r.right : 0;
    if (by !== 0) setShift(by);
  }, [ref]);
  return shift ? { translate: `${shift}px 0` } : {};
}
