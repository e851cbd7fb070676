import { CalendarDays, ChevronLeft, ChevronRight, Clock } from 'lucide-react';
import { useState } from 'react';
import { MONTH_NAMES, WEEKDAY_LETTERS, hourMinute, monthGrid, sameDate, shiftMonth } from '../rules/widgetFormats';
import { IconButton, WidgetPopover } from './WidgetFrame';

/** Month calendar; starts on the current month each time it opens. `now` is the clock's time. */
export function CalendarPopover({ now }: { now: Date }) {
  const [month, setMonth] = useState(() => shiftMonth(now, 0));
  const year = month.getFullYear();
  const { leading, days } = monthGrid(year, month.getMonth());

  return (
    <WidgetPopover label="Calendário" className="w-64 p-3.5">
      <div className="mb-3 flex items-center justify-between">
        <div className="flex items-center gap-2 text-sm font-semibold">
          <CalendarDays size={16} className="text-blue-400" aria-hidden />
          <span>
            {MONTH_NAMES[month.getMonth()]} {year}
          </span>
        </div>
        <div className="flex gap-1">
          <IconButton label="Mês anterior" onClick={() => setMonth((m) => shiftMonth(m, -1))} className="h-6 w-6">
            <ChevronLeft size={14} aria-hidden />
          </IconButton>
          <IconButton label="Próximo mês" onClick={() => setMonth((m) => shiftMonth(m, 1))} className="h-6 w-6">
            <ChevronRight size={14} aria-hidden />
          </IconButton>
        </div>
      </div>
      <div className="grid grid-cols-7 gap-1 text-center text-[11px]">
        {WEEKDAY_LETTERS.map((letter, i) => (
          <span key={i} className="font-semibold text-white/40" aria-hidden>
            {letter}
          </span>
        ))}
        {Array.from({ length: leading }, (_, i) => (
          <span key={`empty-${i}`} data-empty="" />
        ))}
        {Array.from({ length: days }, (_, i) => {
          const today = sameDate(new Date(year, month.getMonth(), i + 1), now);
          return (
            <button
              key={i}
              type="button"
              aria-current={today ? 'date' : undefined}
              className={`mx-auto flex h-7 w-7 items-center justify-center rounded-full text-xs outline-none focus-visible:ring-2 focus-visible:ring-white/70 ${
                today ? 'bg-blue-500 font-bold text-white ring-2 ring-blue-300/60' : 'text-white/80 hover:bg-white/10'
              }`}
            >
              {i + 1}
            </button>
          );
        })}
      </div>
      <div className="mt-3 flex items-center justify-between border-t border-white/10 pt-2 text-[11px] text-white/60">
        <span className="flex items-center gap-1.5">
          <Clock size={12} aria-hidden />
          Horário de Brasília
        </span>
        <span className="font-semibold tabular-nums text-white/90">{hourMinute(now)}</span>
      </div>
    </WidgetPopover>
  );
}
