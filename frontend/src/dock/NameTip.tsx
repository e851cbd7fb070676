import { useRef } from 'react';
import { useShiftInside } from '../hooks/useShiftInside';
import { LAYER } from '../rules/layers';

/** A name over (or under) the control it names, on hover or keyboard focus; it takes no pointer events. */
export function NameTip({ name, below }: { name: string; below: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  const shift = useShiftInside(ref);
  const place = below ? 'top-full mt-3' : 'bottom-full mb-2.5';
  return (
    <div
      ref={ref}
      role="tooltip"
      style={{ zIndex: LAYER.iconPopup, ...shift }}
      className={`pointer-events-none absolute ${place} left-1/2 -translate-x-1/2 whitespace-nowrap rounded-lg bg-black/85 px-2 py-1 text-[11px] font-medium text-white shadow-lg`}
    >
      {name}
    </div>
  );
}

/**
 * Whether `el` shows a keyboard focus (the engine's :focus-visible): a click's focus shows no name,
 * so a mouse user sees only what hover shows.
 */
export function hasVisibleFocus(el: Element): boolean {
  try {
    return el.matches(':focus-visible');
  } catch {
    // An engine that does not know the selector.
    return false;
  }
}
