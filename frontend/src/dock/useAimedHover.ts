import { type MouseEvent as ReactMouseEvent, useEffect, useRef, useState } from 'react';
import { aimsAt } from '../rules/aim';

/**
 * Hover of an icon that shows a popover beside it (the element marked `data-hover-popover` inside
 * the hovered one).
 * Leaving the icon toward the popover keeps it shown, whichever side it opens on, as long as the
 * pointer stays inside the triangle from where it left to the popover's near edge (a slow hand
 * that pauses on the way is not punished); a move out of it, or out of the page, closes it.
 */
export function useAimedHover() {
  const [hovered, setHovered] = useState(false);
  const stopAim = useRef<() => void>(() => {});

  const end = () => {
    stopAim.current();
    stopAim.current = () => {};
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
    // The pointer leaving the page, or the window losing the focus, ends the way there too.
    const root = document.documentElement;
    document.addEventListener('mousemove', onMove, true);
    root.addEventListener('mouseleave', leave);
    window.addEventListener('blur', leave);
    stopAim.current = () => {
      document.removeEventListener('mousemove', onMove, true);
      root.removeEventListener('mouseleave', leave);
      window.removeEventListener('blur', leave);
    };
  };
  return { hovered, handlers: { onMouseEnter, onMouseLeave } };
}
