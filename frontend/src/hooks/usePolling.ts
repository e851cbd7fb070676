import { useEffect, useRef } from 'react';

export interface PollingOptions<T> {
  /** The periodic native call. */
  request: () => Promise<T> | T;
  /** Sees only current replies; a rejected request is logged. */
  onReply?: (value: T) => void;
  periodMs: number;
  /** What is polled: a change of any entry restarts the cycle. */
  key?: readonly unknown[];
  enabled?: boolean;
}

/**
 * Calls `request` at once and then every `periodMs` while the component is mounted and
 * `enabled` holds. A tick is skipped while the previous request is still in flight, so a slow
 * native side never piles calls up. A change of `key` restarts the cycle, and a reply to a
 * request from before the restart, or after unmount, is dropped instead of applied.
 */
export function usePolling<T>({ request, onReply, periodMs, key = [], enabled = true }: PollingOptions<T>): void {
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
    tick();
    const timer = window.setInterval(tick, periodMs);
    return () => {
      current = false;
      window.clearInterval(timer);
    };
    // The caller's `key` is the list of what is polled: each of its entries restarts the cycle.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a spread the rule cannot check
  }, [periodMs, enabled, ...key]);
}
