import { SquareTerminal } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useInterval } from '../hooks/useInterval';
import {
  TERMINAL_IDLE_LINES,
  TERMINAL_START_LINES,
  shiftLines,
  terminalBusy,
  terminalCandidates,
  terminalCpu,
  terminalShiftMs,
} from '../rules/widgetFormats';
import { useDockStore } from '../stores/dockStore';
import { useReadingsStore } from '../stores/readingsStore';
import { tileClass } from './WidgetFrame';

/** A tiny terminal that animates with the CPU reading; a click opens the terminal. */
export function MiniTerminalWidget() {
  // Only the statistics widget refreshes the reading; without one the last reading stays.
  const cpu = useReadingsStore((s) => terminalCpu(s.metrics));
  const busy = terminalBusy(cpu);
  const [cursor, setCursor] = useState(true);
  const [lines, setLines] = useState<readonly string[]>(TERMINAL_START_LINES);
  const candidates = useMemo(() => (busy ? terminalCandidates(cpu) : []), [busy, cpu]);

  useEffect(() => {
    if (!busy) setLines(TERMINAL_IDLE_LINES);
  }, [busy, cpu]);
  useInterval(() => setCursor((c) => !c), 530);
  useInterval(() => setLines((prev) => shiftLines(prev, candidates)), terminalShiftMs(cpu), {
    enabled: busy,
    restartOn: [cpu],
  });

  const shown = Math.round(cpu);
  return (
    <button
      type="button"
      title={`Mini Terminal | CPU: ${shown}% (${busy ? 'Processando...' : 'Ocioso'}). Clique para abrir o terminal.`}
      onClick={() => void useDockStore.getState().launchApp('wt.exe')}
      data-busy={busy || undefined}
      className={tileClass(
        busy ? 'terminal-busy' : 'terminal',
        'flex w-12 flex-col justify-between overflow-hidden px-1 py-1 text-left font-mono leading-none',
      )}
    >
      <span className="flex items-center justify-between">
        <span className="flex gap-0.5">
          <span className="h-1 w-1 rounded-full bg-emerald-400" />
          <span className="h-1 w-1 rounded-full bg-emerald-600" />
        </span>
        <SquareTerminal size={9} className={`text-emerald-400 ${busy ? 'animate-pulse-stepped' : ''}`} aria-hidden />
      </span>
      {busy ? (
        <span className="flex min-w-0 flex-col gap-px">
          <span className="truncate text-[6px] text-emerald-500/70">{lines[0]}</span>
          <span className="truncate text-[7px] text-emerald-300">{lines[1]}</span>
        </span>
      ) : (
        <span className="flex items-center gap-0.5 text-[8px] text-emerald-400">
          &gt; sh
          {/* Shown or hidden through its data attribute: a blink changes no class or style. */}
          <span
            data-cursor={cursor ? 'on' : 'off'}
            className="h-2.5 w-1.5 bg-emerald-400 data-[cursor=off]:invisible"
          />
        </span>
      )}
      <span className="flex items-center justify-between text-[7px]">
        <span className="text-emerald-300">{shown}%</span>
        <span className={busy ? 'text-amber-400' : 'text-white/50'}>{busy ? 'BUSY' : 'IDLE'}</span>
      </span>
    </button>
  );
}
