import { File, Folder } from 'lucide-react';
import { nativeApi } from '../native/nativeApi';
import { formatFileSize } from '../rules/widgetFormats';
import { WidgetPopover } from './WidgetFrame';

export interface ShelfEntry {
  name: string;
  size: number;
}

function openFileManager() {
  // Nothing of the outcome is shown; a failure only reaches the console.
  nativeApi
    .launchApp('explorer.exe')
    .catch((err: unknown) => console.error('Erro ao abrir o explorador de arquivos:', err));
}

/** The drop zone's shelf: what was dropped, with the file manager and a way to empty it. */
export function FileShelfPopover({ files, onClear }: { files: ShelfEntry[]; onClear: () => void }) {
  const button =
    'rounded-lg px-2.5 py-1 text-[11px] font-medium outline-none transition-colors focus-visible:ring-2 focus-visible:ring-white/70';
  return (
    <WidgetPopover label="Prateleira de Arquivos" className="w-72 p-3.5">
      <div className="mb-2 flex items-center justify-between">
        <span className="flex items-center gap-2 text-sm font-semibold">
          <Folder size={15} className="text-amber-400" aria-hidden />
          Prateleira de Arquivos
        </span>
        <span className="text-[11px] text-white/50">{files.length} item(ns)</span>
      </div>
      {/* A long shelf scrolls: the list is a stop of its own, so the keys scroll it too. */}
      <ul
        tabIndex={0}
        aria-label="Arquivos na prateleira"
        className="max-h-48 space-y-1 overflow-y-auto rounded-lg outline-none focus-visible:ring-2 focus-visible:ring-white/70"
      >
        {files.length === 0 ? (
          <li className="py-4 text-center text-xs text-white/50">Nenhum arquivo guardado no momento.</li>
        ) : (
          files.map((f, i) => (
            <li key={i} className="flex items-center gap-2 rounded-lg bg-white/5 px-2 py-1.5">
              <File size={14} className="shrink-0 text-white/60" aria-hidden />
              <span className="flex min-w-0 flex-col">
                <span className="max-w-[150px] truncate text-xs">{f.name}</span>
                <span className="text-[10px] text-white/50">{formatFileSize(f.size)}</span>
              </span>
            </li>
          ))
        )}
      </ul>
      <div className="mt-3 flex justify-end gap-2 border-t border-white/10 pt-2">
        <button
          type="button"
          title="Abrir pasta no Windows Explorer"
          onClick={openFileManager}
          className={`${button} bg-white/10 hover:bg-white/20`}
        >
          Explorador
        </button>
        {files.length > 0 && (
          <button
            type="button"
            title="Esvaziar prateleira"
            onClick={onClear}
            className={`${button} bg-rose-500/20 text-rose-300 hover:bg-rose-500/30`}
          >
            Limpar
          </button>
        )}
      </div>
    </WidgetPopover>
  );
}
