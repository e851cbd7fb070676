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
export interface Toast {
  message: string;
  failed: boolean;
}

export function useToast(): [Toast | null, (message: string, failed?: boolean) => void] {
  const [toast, setToast] = useState<Toast | null>(null);
  const timers = useTimeout();

  const show = useCallback(
    (text: string, failed = false) => {
      setToast({ message: text, failed });
      timers.add(() => setToast(null), TOAST_MS);
    },
    [timers],
  );

  return [toast, show];
}

export function LibraryToast({ toast }: { toast: Toast | null }) {
  return (
    <div
      role="status"
      aria-live="polite"
      className="pointer-events-none fixed inset-x-0 bottom-6 flex justify-center"
      style={{ zIndex: LAYER.overlay }}
    >
      {toast && (
        <div
          className={`rounded-lg ${toast.failed ? 'bg-red-600' : 'bg-emerald-500'} px-4 py-2 text-sm font-semibold text-white shadow-lg`}
        >{`${toast.failed ? '✕' : '✓'} ${toast.message}`}</div>
      )}
    </div>
  );
}
