import { useEffect, useState } from 'react';
import { subscribeNative } from '../native/nativeEvents';
import { asPosition } from './cursorPayload';

/**
 * Whether the pointer is over the bar. The engine sends no mouseleave when the pointer goes
 * straight into another window (the settings window the bar just opened), so leaving the window
 * clears it too: the page's own leave, the window losing focus, or the shell reporting the pointer
 * outside. Any move over the bar sets it again.
 */
export function useBarHover() {
  const [hovered, setHovered] = useState(false);
  useEffect(() => {
    const leave = () => setHovered(false);
    const root = document.documentElement;
    root.addEventListener('mouseleave', leave);
    window.addEventListener('blur', leave);
    const unsubscribe = subscribeNative({
      'cursor-moved': (e) => {
        if (asPosition(e.payload) === null) leave();
      },
    });
    return () => {
      root.removeEventListener('mouseleave', leave);
      window.removeEventListener('blur', leave);
      unsubscribe();
    };
  }, []);
  const enter = () => {
    if (!hovered) setHovered(true);
  };
  return {
    hovered,
    handlers: { onMouseEnter: enter, onMouseMove: enter, onMouseLeave: () => setHovered(false) },
  };
}
