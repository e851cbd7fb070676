import { Cpu } from 'lucide-react';
import { useState } from 'react';
import { useInterval } from '../hooks/useInterval';
import { usePolling } from '../hooks/usePolling';
import { nativeApi } from '../native/nativeApi';
import { readQuota } from '../rules/names';
import { quotaBarTone } from '../rules/widgetFormats';
import type { AIQuotaInfo } from '../types';
import { AiQuotaPanel, QuotaBadge } from './AiQuotaPanel';
import { Meter, TONE_BAR, tileClass, usePopover } from './WidgetFrame';

/** Shown until the first reply. */
const PLACEHOLDER_QUOTAS: readonly AIQuotaInfo[] = [
  {
    id: 'claude',
    name: 'Claude Code',
    used_requests: 38,
    total_requests: 50,
    used_percentage: 76,
    resets_in: '2h 45m',
    status: 'warning',
    cost_estimate_usd: 4.2,
    source: 'auto',
  },
  {
    id: 'cursor',
    name: 'Cursor Pro',
    used_requests: 485,
    total_requests: 500,
    used_percentage: 97,
    resets_in: '42m',
    status: 'exceeded',
    cost_estimate_usd: 19.9,
    source: 'auto',
  },
  {
    id: 'openai',
    name: 'OpenAI Codex',
    used_requests: 120,
    total_requests: 500,
    used_percentage: 24,
    resets_in: '1d 12h',
    status: 'ok',
    cost_estimate_usd: 1.85,
    source: 'auto',
  },
];

function readQuotas(): Promise<AIQuotaInfo[] | null> {
  return nativeApi
    .getAIQuotas()
    .then((reply) => (Array.isArray(reply) ? reply.map(readQuota) : null))
    .catch((err: unknown) => {
      console.error('Erro ao buscar cotas de IA:', err);
      return null;
    });
}

/** AI-usage quotas, one entry at a time, with the panel of all of them. */
export function AiQuotaWidget() {
  const [quotas, setQuotas] = useState<readonly AIQuotaInfo[]>(PLACEHOLDER_QUOTAS);
  const [index, setIndex] = useState(0);
  const { open, toggle, close, anchorRef } = usePopover();

  usePolling({
    request: readQuotas,
    onReply: (reply) => {
      // Only a non-empty list replaces what is shown; an equal one renders nothing.
      if (Array.isArray(reply) && reply.length > 0) {
        setQuotas((prev) => (JSON.stringify(prev) === JSON.stringify(reply) ? prev : reply));
      }
    },
    periodMs: 30_000,
  });
  const count = quotas.length;
  useInterval(() => setIndex((i) => (i + 1) % count), 5000, { enabled: count > 1, restartOn: [count] });

  const quota = quotas[index] ?? quotas[0];
  return (
    <div ref={anchorRef} className="relative">
      <button
        type="button"
        title={`Cotas de IA: ${quota.name} (${quota.used_percentage}% usado). Clique para ver todos os provedores.`}
        aria-expanded={open}
        aria-haspopup="dialog"
        onClick={toggle}
        className={tileClass(open ? 'purple' : null, 'flex min-w-[145px] items-center gap-2 px-2 text-left')}
      >
        <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-purple-500/25 text-purple-300">
          <Cpu size={16} className="animate-pulse-stepped" aria-hidden />
        </span>
        <span className="flex min-w-0 flex-1 flex-col gap-0.5 leading-tight">
          <span className="flex items-center justify-between gap-1">
            <span className="max-w-[70px] truncate text-[11px] font-bold">{quota.name}</span>
            <QuotaBadge quota={quota} />
          </span>
          <Meter percent={quota.used_percentage} className={TONE_BAR[quotaBarTone(quota.used_percentage)]} />
          <span className="text-[9px] text-white/60">Reseta em {quota.resets_in}</span>
        </span>
      </button>
      {open && <AiQuotaPanel quotas={quotas} onClose={close} />}
    </div>
  );
}
