import { Check, Library, RotateCcw } from 'lucide-react';
import { nativeApi } from '../native/nativeApi';
import { DEFAULT_SHORTCUTS } from '../rules/settings';
import { useDockStore } from '../stores/dockStore';
import type { ShortcutKey } from './useShortcutRecorder';

export const SHORTCUT_ROWS: ReadonlyArray<{ key: ShortcutKey; title: string; desc: string; defaultVal: string }> = [
  {
    key: 'quick_paste',
    title: 'Quick Paste Anywhere (Colagem Rápida & OCR)',
    desc: 'Abre o overlay estilo Spotlight para buscar clips, textos de imagens (OCR) e ;atalhos e colar direto no app ativo',
    defaultVal: DEFAULT_SHORTCUTS.quick_paste,
  },
  {
    key: 'clipboard_library',
    title: 'Biblioteca de Clipboard & OCR',
    desc: 'Abre a janela completa com pastas/coleções, timeline visual em cards, extrator OCR e editor de ;atalhos',
    defaultVal: DEFAULT_SHORTCUTS.clipboard_library,
  },
  {
    key: 'command_palette',
    title: 'Command Palette (Spotlight)',
    desc: 'Busca rápida de aplicativos, janelas abertas, troca de ambientes e ações do sistema',
    defaultVal: DEFAULT_SHORTCUTS.command_palette,
  },
  {
    key: 'settings',
    title: 'Ajustes do Norvix Dock',
    desc: 'Abre esta janela de configurações de qualquer lugar',
    defaultVal: DEFAULT_SHORTCUTS.settings,
  },
  {
    key: 'toggle_dock',
    title: 'Exibir / Ocultar Barra do Dock',
    desc: 'Alterna a visibilidade da barra principal do Norvix Dock',
    defaultVal: DEFAULT_SHORTCUTS.toggle_dock,
  },
];

export interface ShortcutsTabProps {
  recordingKey: ShortcutKey | null;
  showSavedNotice: boolean;
  onToggleRow: (key: ShortcutKey) => void;
  onReset: () => void;
}

export function ShortcutsTab({ recordingKey, showSavedNotice, onToggleRow, onReset }: ShortcutsTabProps) {
  const shortcuts = useDockStore((s) => s.shortcuts);
  const resetTitle = 'Restaurar todos os atalhos para os valores padrão';

  return (
    <div className="space-y-5">
      <div className="flex items-start justify-between gap-4">
        <div>
          <h3 className="text-sm font-semibold text-white">Atalhos Globais do Sistema</h3>
          <p className="text-xs text-white/50">
            Clique em qualquer atalho e pressione a combinação desejada no teclado (funciona em qualquer janela do
            Windows)
          </p>
        </div>
        <button
          type="button"
          title={resetTitle}
          onClick={onReset}
          className="flex shrink-0 items-center gap-1.5 rounded-lg bg-white/10 px-3 py-1.5 text-xs font-medium text-white hover:bg-white/15 focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70 disabled:opacity-50"
        >
          <RotateCcw className="h-3.5 w-3.5" aria-hidden />
          Restaurar Padrões
        </button>
      </div>

      {showSavedNotice && (
        <p role="status" className="flex items-center gap-2 text-xs font-medium text-emerald-400">
          <Check className="h-4 w-4" aria-hidden />
          Atalho global atualizado e registrado no Windows imediatamente!
        </p>
      )}

      <ul className="space-y-2">
        {SHORTCUT_ROWS.map((row) => {
          const armed = recordingKey === row.key;
          return (
            <li
              key={row.key}
              aria-label={row.title}
              className={`flex items-center gap-4 rounded-xl border p-3 ${armed ? 'border-purple-400/70 bg-purple-500/10' : 'border-white/10 bg-white/5'}`}
            >
              <div className="flex-1">
                <p className="text-sm font-medium text-white">
                  {row.title} <span className="text-xs font-normal text-white/40">(Padrão: {row.defaultVal})</span>
                </p>
                <p className="text-xs text-white/50">{row.desc}</p>
              </div>
              {row.key === 'quick_paste' && (
                <button
                  type="button"
                  title="Abrir Biblioteca de Clipboard agora"
                  onClick={() => void nativeApi.openClipboardLibraryWindow().catch((err) => console.error(err))}
                  className="flex shrink-0 items-center gap-1.5 rounded-lg bg-white/10 px-2.5 py-1.5 text-xs text-white hover:bg-white/15 focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70 disabled:opacity-50"
                >
                  <Library className="h-3.5 w-3.5" aria-hidden />
                  Abrir Biblioteca
                </button>
              )}
              <button
                type="button"
                aria-pressed={armed}
                onClick={() => onToggleRow(row.key)}
                className={`min-w-[9rem] shrink-0 rounded-lg border px-3 py-1.5 font-mono text-xs focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70 disabled:opacity-50 ${
                  armed ? 'animate-pulse border-purple-400 text-purple-300' : 'border-white/15 bg-black/30 text-white'
                }`}
              >
                {armed ? 'Pressione as teclas...' : shortcuts[row.key] || row.defaultVal}
              </button>
            </li>
          );
        })}
      </ul>

      <div className="rounded-xl border border-amber-400/20 bg-amber-500/5 p-4 text-xs text-white/70">
        <p className="mb-1 font-semibold text-amber-200">💡 Dica: Inline Shortcuts (;atalhos)</p>
        <p>
          Além dos atalhos de janela acima, você pode criar gatilhos rápidos iniciados por ponto-e-vírgula (como{' '}
          <strong className="font-mono">;welcome</strong> ou <strong className="font-mono">;build</strong>) dentro da
          Biblioteca de Clipboard. Ao digitar o gatilho + Espaço em qualquer aplicativo do Windows, o Norvix Dock
          substitui automaticamente pelo seu texto salvo!
        </p>
      </div>
    </div>
  );
}
