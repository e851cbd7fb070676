import { useEffect, useRef } from 'react';

/**
 * Calls `request` at once and then every `periodMs` while the component is mounted and
 * `enabled` holds. A tick is skipped while the previous request is still in flight, so a slow
 * native side never piles calls up. A change of `key` (what is polled) restarts the cycle, and a
 * reply to a request from before the restart, or after unmount, is dropped instead of applied.
 * `onReply` sees only current replies; a rejected request is logged by the caller's request.
 * With `immediate` false the first call waits one period (a countdown, a blink, a rotation).
 */
export function usePolling<T>(
  request: () => Promise<T> | T,
  onReply: ((value: T) => void) | null,
  periodMs: number,
  key: readonly unknown[] = [],
  enabled = true,
  { immediate = true }: { immediate?: boolean } = {},
): void {
  // The latest callbacks, so that a re-render does not restart the period.
  const requestRef = useRef(request);
  const replyRef = useRef(onReply);
  requestRef.current = request;
  replyRef.current = onReply;

  useEffect(() => {
    if (!enabled) return undefined;
    let current = true;
    let inFlight = false;
    const tick = () => {
      if (inFlight) return;
      inFlight = true;
      let pending: Promise<T>;
      try {
        pending = Promise.resolve(requestRef.current());
      } catch (err) {
        pending = Promise.reject(err);
      }
      pending.then(
        (value) => {
          inFlight = false;
          if (current) replyRef.current?.(value);
        },
        (err) => {
          inFlight = false;
          if (current) console.error('Falha na consulta periódica:', err);
        },
      );
    };
    if (immediate) tick();
    const timer = window.setInterval(tick, periodMs);
    return () => {
      current = false;
      window.clearInterval(timer);
    };
    // The caller's `key` is the list of what is polled: each of its entries restarts the cycle.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a spread the rule cannot check
  }, [periodMs, enabled, immediate, ...key]);
}
