import { useState } from 'react';
import { usePolling } from '../hooks/usePolling';
import { hourMinute, sameMinute, weekdayShort } from '../rules/widgetFormats';
import { CalendarPopover } from './CalendarPopover';
import { tileClass, usePopover } from './WidgetFrame';

/** Clock tile with the month calendar. */
export function ClockWidget() {
  const [now, setNow] = useState(() => new Date());
  const { open, toggle, anchorRef } = usePopover();
  // Checked every second; the tile renders again only when the minute on show changes.
  usePolling({
    request: () => new Date(),
    onReply: (next) => setNow((prev) => (sameMinute(prev, next) ? prev : next)),
    periodMs: 1000,
  });

  return (
    <div ref={anchorRef} className="relative">
      <button
        type="button"
        title="Clique para abrir o calendário"
        aria-expanded={open}
        aria-haspopup="dialog"
        onClick={toggle}
        className={tileClass(open ? 'blue' : null, 'flex w-12 flex-col items-center justify-center leading-none')}
      >
        <span className="text-[9px] font-bold tracking-wide text-red-400">{weekdayShort(now)}</span>
        <span className="mt-0.5 text-[13px] font-semibold tabular-nums">{hourMinute(now)}</span>
        <span className="mt-0.5 text-[8px] text-white/60">Dia {now.getDate()}</span>
      </button>
      {open && <CalendarPopover now={now} />}
    </div>
  );
}
