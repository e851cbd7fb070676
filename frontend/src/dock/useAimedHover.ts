import { type MouseEvent as ReactMouseEvent, useEffect, useRef, useState } from 'react';
import { useTimeout } from '../hooks/useTimeout';
import { aimsAt } from '../rules/aim';

// A pointer that stops on its way to the popover has not gone there.
const AIM_MS = 400;

/**
 * Hover of an icon that shows a popover beside it (the element marked `data-hover-popover` inside
 * the hovered one).
 * Leaving the icon toward the popover keeps it shown, whichever side it opens on: while the
 * pointer moves inside the triangle from where it left to the popover's near edge, and for at
 * most `AIM_MS` without reaching it.
 */
export function useAimedHover() {
  const [hovered, setHovered] = useState(false);
  const aim = useTimeout();
  const stopAim = useRef<() => void>(() => {});

  const end = () => {
    stopAim.current();
    stopAim.current = () => {};
    aim.clear();
  };
  useEffect(() => () => stopAim.current(), []);

  const onMouseEnter = () => {
    end();
    setHovered(true);
  };
  const onMouseLeave = (e: ReactMouseEvent<HTMLElement>) => {
    end();
    const holder = e.currentTarget;
    const popover = holder.querySelector('[data-hover-popover]');
    const box = popover?.getBoundingClientRect();
    // Nothing to aim at: no popover laid out, or the pointer left level with it (not toward it).
    if (!popover || !box || box.width === 0 || box.height === 0 || (e.clientY > box.top && e.clientY < box.bottom)) {
      setHovered(false);
      return;
    }
    const from = { x: e.clientX, y: e.clientY };
    const leave = () => {
      end();
      setHovered(false);
    };
    const onMove = (m: MouseEvent) => {
      if (m.target instanceof Node && holder.contains(m.target)) return;
      if (!aimsAt(from, { x: m.clientX, y: m.clientY }, popover.getBoundingClientRect())) leave();
    };
    document.addEventListener('mousemove', onMove, true);
    stopAim.current = () => document.removeEventListener('mousemove', onMove, true);
    aim.restart(leave, AIM_MS);
  };
  return { hovered, handlers: { onMouseEnter, onMouseLeave } };
}
