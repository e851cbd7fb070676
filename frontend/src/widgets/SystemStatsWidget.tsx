import { Cpu, MemoryStick } from 'lucide-react';
import { usePolling } from '../hooks/usePolling';
import { cpuTone, statsFigures } from '../rules/widgetFormats';
import { useReadingsStore } from '../stores/readingsStore';
import { Meter, TONE_TEXT, tileClass } from './WidgetFrame';

/** CPU and memory of this machine, refreshed every 3 s. */
export function SystemStatsWidget() {
  // Selected as whole figures, so a reading that shows the same numbers renders nothing.
  const cpu = useReadingsStore((s) => statsFigures(s.metrics).cpu);
  const memory = useReadingsStore((s) => statsFigures(s.metrics).memory);
  // The store logs its own failures and keeps the last reading.
  usePolling({ request: () => useReadingsStore.getState().updateMetrics(), periodMs: 3000 });

  return (
    <div
      title={`CPU: ${cpu}% | RAM: ${memory}%`}
      className={tileClass(
        null,
        'flex w-12 flex-col justify-center gap-1 px-1.5 text-[10px] font-semibold leading-none',
      )}
    >
      <div className={`flex items-center justify-between ${TONE_TEXT[cpuTone(cpu)]}`}>
        <Cpu size={10} aria-hidden />
        <span data-figure="cpu">{cpu}%</span>
      </div>
      <div className="flex flex-col gap-0.5">
        <Meter percent={cpu} className="bg-emerald-400" />
        <Meter percent={memory} className="bg-sky-400" />
      </div>
      <div className="flex items-center justify-between text-sky-300">
        <MemoryStick size={10} aria-hidden />
        <span data-figure="memory">{memory}%</span>
      </div>
    </div>
  );
}
