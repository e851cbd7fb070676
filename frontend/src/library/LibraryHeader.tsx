import { Clipboard, Image, Plus, X } from 'lucide-react';
import { button, iconButton } from './styles';

export interface LibraryHeaderProps {
  isStandaloneWindow: boolean;
  onCapture: () => void;
  onNewSnippet: () => void;
  onClose?: () => void;
}

export function LibraryHeader({ isStandaloneWindow, onCapture, onNewSnippet, onClose }: LibraryHeaderProps) {
  return (
    <header className="flex items-center gap-4 border-b border-white/10 px-5 py-3">
      <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-amber-500 text-black">
        <Clipboard size={20} aria-hidden />
      </div>
      <div className="min-w-0 flex-1">
        <h1 className="text-base font-bold text-white">Biblioteca de Clipboard, OCR &amp; Inline Shortcuts</h1>
        <p className="text-xs text-white/50">
          Gerencie sua timeline visual, extraia textos de capturas de tela e configure atalhos rápidos (;welcome)
        </p>
      </div>
      <button
        type="button"
        onClick={onCapture}
        className={`${button} shrink-0 whitespace-nowrap bg-white/10 text-white hover:bg-white/20`}
      >
        <Image size={14} aria-hidden />+ Capturar Print do Ctrl+V
      </button>
      <button
        type="button"
        onClick={onNewSnippet}
        className={`${button} shrink-0 whitespace-nowrap bg-amber-500 text-black hover:bg-amber-400`}
      >
        <Plus size={14} aria-hidden />
        Novo Snippet / ;Atalho
      </button>
      {!isStandaloneWindow && (
        <button type="button" onClick={onClose} aria-label="Fechar" title="Fechar" className={iconButton}>
          <X size={16} aria-hidden />
        </button>
      )}
    </header>
  );
}
