import { ShieldCheck } from 'lucide-react';

export function SecurityTab() {
  return (
    <div className="space-y-4">
      <h3 className="text-sm font-semibold text-white">Garantias de Segurança</h3>
      <div className="space-y-3 rounded-xl border border-emerald-400/30 bg-emerald-500/10 p-4 text-sm text-white/80">
        <p className="flex items-center gap-2 font-semibold text-emerald-300">
          <ShieldCheck className="h-5 w-5" aria-hidden />
          Proteção Nativa Ativa
        </p>
        <p>
          O Norvix Dock usa o validador nativo do seu núcleo em C++: ele bloqueia scripts maliciosos e injeção por
          caracteres especiais, e executa somente executáveis autorizados.
        </p>
        <p>Zero telemetria, zero rastreamento de dados ou envio de estatísticas para servidores externos.</p>
      </div>
    </div>
  );
}
