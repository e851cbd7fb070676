import { useCallback, useState } from 'react';
import { useTimeout } from '../hooks/useTimeout';
import { LAYER } from '../rules/layers';

/** How long a toast stays, in milliseconds. */
export const TOAST_MS = 2400;

/**
 * The window's one toast. Each message starts its own timer, which clears whatever is shown when
 * it runs out: a newer message replaces an older one at once and leaves with the older timer.
 */
export function useToast(): [string | null, (message: string) => void] {
  const [message, setMessage] = useState<string | null>(null);
  const timers = useTimeout();

  const show = useCallback(
    (text: string) => {
      setMessage(text);
      timers.add(() => setMessage(null), TOAST_MS);
    },
    [timers],
  );

  return [message, show];
}

export function LibraryToast({ message }: { message: string | null }) {
  return (
    <div
      role="status"
      aria-live="polite"
      className="pointer-events-none fixed inset-x-0 bottom-6 flex justify-center"
      style={{ zIndex: LAYER.overlay }}
    >
      {message !== null && (
        <div className="rounded-lg bg-emerald-500 px-4 py-2 text-sm font-semibold text-white shadow-lg">{`✓ ${message}`}</div>
      )}
    </div>
  );
}
