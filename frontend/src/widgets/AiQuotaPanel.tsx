import { Cpu, RefreshCw, TriangleAlert } from 'lucide-react';
import { formatCost, quotaBarTone, quotaStatusTone } from '../rules/widgetFormats';
import type { AIQuotaInfo } from '../types';
import { Meter, TONE_BADGE, TONE_BAR, WidgetPopover } from './WidgetFrame';

export function QuotaBadge({ quota }: { quota: AIQuotaInfo }) {
  return (
    <span
      className={`shrink-0 rounded-md border px-1 text-[9px] font-bold ${TONE_BADGE[quotaStatusTone(quota.status)]}`}
    >
      {quota.used_percentage}%
    </span>
  );
}

/** Every quota entry, aligned with the widget's right edge. */
export function AiQuotaPanel({ quotas, onClose }: { quotas: readonly AIQuotaInfo[]; onClose: () => void }) {
  return (
    <WidgetPopover label="Cotas de IA & Modelos" align="right" className="w-80 p-4">
      <div className="mb-3 flex items-start justify-between">
        <div className="flex items-center gap-2">
          <Cpu size={16} className="text-purple-300" aria-hidden />
          <div className="leading-tight">
            <div className="text-sm font-semibold">Cotas de IA &amp; Modelos</div>
            <div className="text-[10px] text-white/50">Monitor inspirado no Zentavik</div>
          </div>
        </div>
        <span className="flex items-center gap-1 text-[10px] text-emerald-300">
          <RefreshCw size={11} aria-hidden />
          Ao vivo
        </span>
      </div>
      {/* More entries than fit scroll: the list is a stop of its own, so the keys scroll it too. */}
      <ul
        tabIndex={0}
        aria-label="Cotas por modelo"
        className="max-h-60 space-y-2 overflow-y-auto rounded-xl outline-none focus-visible:ring-2 focus-visible:ring-white/70"
      >
        {quotas.map((q) => (
          <li key={q.id} className="rounded-xl border border-white/5 bg-white/5 p-2.5">
            <div className="flex items-center justify-between gap-2">
              <span className="flex min-w-0 items-center gap-1 text-xs font-semibold">
                <span className="truncate">{q.name}</span>
                {q.status === 'exceeded' && (
                  <TriangleAlert size={12} className="shrink-0 text-rose-400" aria-label="Cota excedida" />
                )}
              </span>
              <span className="flex shrink-0 items-center gap-1.5 text-[10px] text-white/60">
                {q.used_requests}/{q.total_requests} reqs
                <QuotaBadge quota={q} />
              </span>
            </div>
            <div className="my-1.5">
              <Meter percent={q.used_percentage} className={TONE_BAR[quotaBarTone(q.used_percentage)]} height="h-1.5" />
            </div>
            <div className="flex justify-between text-[10px] text-white/50">
              <span>
                Reseta em: <b className="text-white/80">{q.resets_in}</b>
              </span>
              {q.cost_estimate_usd != null && <span>Gasto: ${formatCost(q.cost_estimate_usd)}</span>}
            </div>
          </li>
        ))}
      </ul>
      <div className="mt-3 flex items-center justify-between border-t border-white/10 pt-2">
        <span className="text-[10px] text-white/40">Sincronizado localmente (zero envio de chaves)</span>
        <button
          type="button"
          onClick={onClose}
          className="rounded-lg bg-white/10 px-2.5 py-1 text-[11px] font-medium outline-none hover:bg-white/20 focus-visible:ring-2 focus-visible:ring-white/70"
        >
          Fechar
        </button>
      </div>
    </WidgetPopover>
  );
}
