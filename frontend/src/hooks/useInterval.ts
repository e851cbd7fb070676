import { useEffect, useRef } from 'react';

export interface IntervalOptions {
  enabled?: boolean;
  /** A change of any entry starts the period afresh. */
  restartOn?: readonly unknown[];
}

/**
 * Calls `tick` every `periodMs` while the component is mounted and `enabled` holds; the first
 * call comes one period after the start (a countdown, a blink, a rotation). A new period or a
 * change in `restartOn` restarts the cycle; a new `tick` does not.
 */
export function useInterval(
  tick: () => void,
  periodMs: number,
  { enabled = true, restartOn = [] }: IntervalOptions = {},
): void {
  const tickRef = useRef(tick);
  tickRef.current = tick;
  useEffect(() => {
    if (!enabled) return undefined;
    const timer = window.setInterval(() => tickRef.current(), periodMs);
    return () => window.clearInterval(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a spread the rule cannot check
  }, [periodMs, enabled, ...restartOn]);
}
