import { useCallback, useState } from 'react';
import { useTimeout } from '../hooks/useTimeout';
import { LAYER } from '../rules/layers';

/** How long a toast stays, in milliseconds. */
export const TOAST_MS = 2400;

/**
 * The window's one toast. Each message starts its own timer, which clears whatever is shown when
 * it runs out: a newer message replaces an older one at once and leaves with the older timer.
 * A failure is shown as one, not with the success mark.
 */
export function useToast(): [string | null, (message: string, failed?: boolean) => void, boolean] {
  const [toast, setToast] = useState<{ message: string; failed: boolean } | null>(null);
  const timers = useTimeout();

  const show = useCallback(
    (text: string, failed = false) => {
      setToast({ message: text, failed });
      timers.add(() => setToast(null), TOAST_MS);
    },
    [timers],
  );

  return [toast?.message ?? null, show, toast?.failed ?? false];
}

export function LibraryToast({ message, failed = false }: { message: string | null; failed?: boolean }) {
  return (
    <div
      role="status"
      aria-live="polite"
      className="pointer-events-none fixed inset-x-0 bottom-6 flex justify-center"
      style={{ zIndex: LAYER.overlay }}
    >
      {message !== null &&
        (failed ? (
          <div className="rounded-lg bg-red-600 px-4 py-2 text-sm font-semibold text-white shadow-lg">{`✕ ${message}`}</div>
        ) : (
          <div className="rounded-lg bg-emerald-500 px-4 py-2 text-sm font-semibold text-white shadow-lg">{`✓ ${message}`}</div>
        ))}
    </div>
  );
}
