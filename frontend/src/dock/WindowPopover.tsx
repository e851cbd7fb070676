import { ExternalLink, X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useDismiss } from '../hooks/useDismiss';
import { useFocusReturn } from '../hooks/useFocusScope';
import type { WindowInfo } from '../types';
import { LAYER } from '../rules/layers';
import { useShiftInside } from '../hooks/useShiftInside';

export interface WindowPopoverProps {
  appName: string;
  windowInfo: WindowInfo | null;
  onFocus: () => void;
  onCloseWindow: () => void;
  /** Opens below the icon (a bar at the window's top edge) rather than above it. */
  below: boolean;
  /**
   * Opened from the keyboard: "Trazer para frente" takes the focus (not the close button, where
   * a stray Enter would close the window), Escape or a press outside calls `onDismiss`, and the
   * focus goes back to the icon.
   */
  takeFocus?: boolean;
  onDismiss?: () => void;
}

const NOTHING = () => {};

/** The open window of a running application, above its icon: bring it to the front or close it. */
export function WindowPopover({
  appName,
  windowInfo,
  onFocus,
  onCloseWindow,
  below,
  takeFocus = false,
  onDismiss = NOTHING,
}: WindowPopoverProps) {
  const title = windowInfo ? windowInfo.title : `${appName} - Janela Ativa`;
  const ref = useRef<HTMLDivElement>(null);
  const front = useRef<HTMLButtonElement>(null);
  const shift = useShiftInside(ref);
  useDismiss(ref, onDismiss, { enabled: takeFocus });
  useFocusReturn(ref, takeFocus);
  useEffect(() => {
    if (takeFocus) front.current?.focus({ preventScroll: true });
  }, [takeFocus]);
  return (
    // The padding toward the icon bridges the gap, so the pointer can cross it without leaving;
    // below the icon it leaves the running dot in sight.
    // The opening animation runs on the card: on this box it would replace the centring shift.
    <div
      ref={ref}
      data-hover-popover
      className={`absolute ${below ? 'top-full pt-3' : 'bottom-full pb-2'} left-1/2 w-[208px] -translate-x-1/2`}
      style={{ zIndex: LAYER.iconPopup, ...shift }}
      onClick={(e) => e.stopPropagation()}
    >
      <div
        role="dialog"
        aria-label={title}
        className="rounded-2xl border border-white/10 bg-neutral-900/95 p-2.5 text-white shadow-[0_16px_36px_-12px_rgba(0,0,0,0.85)] backdrop-blur-xl animate-menu-in"
      >
        <div className="mb-2 flex items-center gap-2">
          <span className="min-w-0 flex-1 truncate text-[11px] font-semibold text-white/90" title={title}>
            {title}
          </span>
          <button
            type="button"
            title="Fechar Janela"
            aria-label="Fechar Janela"
            onClick={() => windowInfo && onCloseWindow()}
            className="flex h-6 w-6 shrink-0 items-center justify-center rounded-lg text-white/55 outline-none transition-colors hover:bg-rose-500/20 hover:text-rose-300 focus-visible:ring-2 focus-visible:ring-cyan-400/70"
          >
            <X className="h-3.5 w-3.5" />
          </button>
        </div>
        <button
          ref={front}
          type="button"
          title="Clique para trazer para frente"
          onClick={() => windowInfo && onFocus()}
          className="flex h-12 w-full items-center justify-center gap-2 rounded-xl border border-white/10 bg-white/5 text-[12px] font-medium text-white/85 outline-none transition-colors hover:bg-white/10 hover:text-white focus-visible:ring-2 focus-visible:ring-cyan-400/70"
        >
          <span>Trazer para frente</span>
          <ExternalLink className="h-3.5 w-3.5" />
        </button>
      </div>
    </div>
  );
}
