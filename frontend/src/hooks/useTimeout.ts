import { useEffect, useMemo, useRef } from 'react';

export interface Timeout {
  /** Runs `fn` once after `ms`, in place of the call still pending. */
  restart(fn: () => void, ms: number): void;
  /** Runs `fn` once after `ms`, beside the calls still pending. */
  add(fn: () => void, ms: number): void;
  /** Drops every pending call. */
  clear(): void;
}

/**
 * One-shot timers owned by a component: none outlives its unmount. The object is the same on
 * every render, so it can sit in the dependencies of a callback or an effect.
 */
export function useTimeout(): Timeout {
  const pending = useRef(new Set<number>());

  const timeout = useMemo<Timeout>(() => {
    const timers = pending.current;
    const clear = () => {
      for (const timer of timers) window.clearTimeout(timer);
      timers.clear();
    };
    const add = (fn: () => void, ms: number) => {
      const timer = window.setTimeout(() => {
        timers.delete(timer);
        fn();
      }, ms);
      timers.add(timer);
    };
    return {
      add,
      clear,
      restart(fn, ms) {
        clear();
        add(fn, ms);
      },
    };
  }, []);

  useEffect(() => timeout.clear, [timeout]);
  return timeout;
}
