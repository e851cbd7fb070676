import { useCallback, useEffect, useRef, useState } from 'react';

/** How long a toast stays, in milliseconds. */
export const TOAST_MS = 2400;

/**
 * The window's one toast. Each message starts its own timer, which clears whatever is shown when
 * it runs out: a newer message replaces an older one at once and leaves with the older timer.
 */
export function useToast(): [string | null, (message: string) => void] {
  const [message, setMessage] = useState<string | null>(null);
  const timers = useRef(new Set<number>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) window.clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const show = useCallback((text: string) => {
    setMessage(text);
    const timer = window.setTimeout(() => {
      timers.current.delete(timer);
      setMessage(null);
    }, TOAST_MS);
    timers.current.add(timer);
  }, []);

  return [message, show];
}

export function LibraryToast({ message }: { message: string | null }) {
  return (
    <div
      role="status"
      aria-live="polite"
      className="pointer-events-none fixed inset-x-0 bottom-6 z-50 flex justify-center"
    >
      {message !== null && (
        <div className="rounded-lg bg-emerald-500 px-4 py-2 text-sm font-semibold text-white shadow-lg">{`✓ ${message}`}</div>
      )}
    </div>
  );
}
