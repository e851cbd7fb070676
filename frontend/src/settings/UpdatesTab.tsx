import { Check, CircleAlert, Download, ExternalLink, RefreshCw } from 'lucide-react';
import { APP_VERSION, UPDATE_PAGE_URL } from '../rules/settings';
import { useUpdateStore } from '../stores/updateStore';

export interface UpdatesTabProps {
  isInstalling: boolean;
  updateError: string | null;
  onCheck: () => void;
  onInstall: (downloadUrl: string) => void;
}

/** Only web addresses become links; anything else falls back to the update page. */
function webAddress(url: string | null | undefined): string {
  return typeof url === 'string' && url.startsWith('https://') ? url : UPDATE_PAGE_URL;
}

const BUTTON =
  'flex items-center gap-2 rounded-lg px-4 py-2 text-sm font-semibold focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70 disabled:cursor-not-allowed disabled:opacity-50';

export function UpdatesTab({ isInstalling, updateError, onCheck, onInstall }: UpdatesTabProps) {
  const updateInfo = useUpdateStore((s) => s.updateInfo);
  const isCheckingUpdate = useUpdateStore((s) => s.isCheckingUpdate);
  const hasUpdate = updateInfo?.has_update === true;
  const downloadUrl = updateInfo?.download_url || '';

  return (
    <div className="space-y-5">
      <div>
        <h3 className="text-sm font-semibold text-white">Atualizações do Norvix Dock</h3>
        <p className="text-xs text-white/50">Verifique novas versões publicadas no servidor oficial de atualizações</p>
      </div>

      <div className="flex items-center justify-between rounded-xl border border-white/10 bg-white/5 p-4">
        <div>
          <p className="text-xs text-white/50">Versão Instalada</p>
          <p className="font-mono text-lg text-white">v{updateInfo?.current_version || APP_VERSION}</p>
        </div>
        {/* No verdict before a check has answered. */}
        {updateInfo &&
          (hasUpdate ? (
            <div className="text-right">
              <p className="text-xs font-semibold text-cyan-300">Nova versão disponível!</p>
              <p className="font-mono text-lg text-white">v{updateInfo.latest_version}</p>
            </div>
          ) : (
            <span className="flex items-center gap-1.5 rounded-full bg-emerald-500/15 px-3 py-1 text-xs font-semibold text-emerald-300">
              <Check className="h-3.5 w-3.5" aria-hidden />
              Atualizado
            </span>
          ))}
      </div>

      <div className="flex flex-wrap items-center gap-3">
        <button
          type="button"
          onClick={onCheck}
          disabled={isCheckingUpdate || isInstalling}
          className={`${BUTTON} bg-white/10 text-white hover:bg-white/15`}
        >
          <RefreshCw className={`h-4 w-4 ${isCheckingUpdate ? 'animate-spin' : ''}`} aria-hidden />
          {isCheckingUpdate ? 'Verificando...' : 'Buscar Atualizações'}
        </button>
        {hasUpdate && downloadUrl !== '' && (
          <button
            type="button"
            onClick={() => onInstall(downloadUrl)}
            disabled={isInstalling}
            className={`${BUTTON} bg-cyan-500 text-black hover:bg-cyan-400`}
          >
            <Download className={`h-4 w-4 ${isInstalling ? 'animate-bounce' : ''}`} aria-hidden />
            {isInstalling ? 'Baixando e Instalando...' : 'Atualizar e Reiniciar Agora'}
          </button>
        )}
        {hasUpdate && downloadUrl === '' && (
          <a
            href={webAddress(updateInfo?.page_url)}
            target="_blank"
            rel="noreferrer"
            className={`${BUTTON} bg-cyan-500 text-black hover:bg-cyan-400`}
          >
            <ExternalLink className="h-4 w-4" aria-hidden />
            Baixar na página de downloads
          </a>
        )}
      </div>

      {updateError && (
        <p role="alert" className="flex items-center gap-2 text-xs text-rose-400">
          <CircleAlert className="h-4 w-4 shrink-0" aria-hidden />
          {updateError}
        </p>
      )}

      {hasUpdate && Boolean(updateInfo.release_notes) && (
        <div className="rounded-xl border border-white/10 bg-black/30 p-4">
          <p className="mb-2 text-xs font-semibold text-white/80">Novidades da versão v{updateInfo.latest_version}:</p>
          <p className="max-h-40 overflow-y-auto whitespace-pre-wrap break-words text-xs text-white/70">
            {updateInfo.release_notes}
          </p>
        </div>
      )}

      <div className="space-y-1 border-t border-white/10 pt-4">
        <p className="text-xs font-semibold text-white/80">Página de downloads</p>
        <p className="text-xs text-white/50">
          Os instaladores são assinados e conferidos antes de instalar. Também é possível baixá-los manualmente.
        </p>
        <a
          href={UPDATE_PAGE_URL}
          target="_blank"
          rel="noreferrer"
          title="Abrir página de downloads"
          className="inline-flex items-center gap-1.5 font-mono text-xs text-cyan-300 hover:underline focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70"
        >
          {UPDATE_PAGE_URL}
          <ExternalLink className="h-3.5 w-3.5" aria-hidden />
        </a>
      </div>
    </div>
  );
}
