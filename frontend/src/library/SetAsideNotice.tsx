import { TriangleAlert, X } from 'lucide-react';
import { useState } from 'react';
import { useClipboardStore } from '../stores/clipboardStore';
import type { SetAsideLibrary } from '../types';
import { iconButton } from './styles';

// The set-aside files the user has dismissed, by name: a notice once read stays away, also after
// a restart, until another file is set aside.
const DISMISSED_KEY = 'norvix-dismissed-set-aside';

function readDismissed(): string[] {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(DISMISSED_KEY) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter((n): n is string => typeof n === 'string') : [];
  } catch {
    return [];
  }
}

function storeDismissed(names: string[]) {
  try {
    window.localStorage.setItem(DISMISSED_KEY, JSON.stringify(names));
  } catch {
    // Without storage the notice is dismissed for as long as the window lives.
  }
}

/** The one line that tells where the user's library was kept, and why. */
export function setAsideText({ file_name, folder, over_limit }: SetAsideLibrary): string {
  const why = over_limit
    ? 'era maior do que o Norvix Dock consegue ler'
    : 'não pôde ser lida (o arquivo não é uma biblioteca válida)';
  return `Sua biblioteca foi guardada em "${file_name}", na pasta de dados (${folder}), porque ${why}; a biblioteca de exemplo está em uso no lugar dela.`;
}

/** Shown while the native side names a library file it set aside, until the user dismisses it. */
export function SetAsideNotice() {
  const setAside = useClipboardStore((s) => s.setAside);
  const [dismissed, setDismissed] = useState(readDismissed);
  if (!setAside || dismissed.includes(setAside.file_name)) return null;

  const dismiss = () => {
    const names = [...dismissed, setAside.file_name];
    storeDismissed(names);
    setDismissed(names);
  };

  return (
    <div
      role="alert"
      className="flex items-start gap-3 border-b border-amber-500/30 bg-amber-500/10 px-5 py-2 text-xs text-amber-100"
    >
      <TriangleAlert size={14} aria-hidden className="mt-0.5 shrink-0 text-amber-400" />
      <p dir="auto" className="min-w-0 flex-1 select-text break-words text-start">
        {setAsideText(setAside)}
      </p>
      <button
        type="button"
        onClick={dismiss}
        aria-label="Dispensar aviso"
        title="Dispensar aviso"
        className={iconButton}
      >
        <X size={14} aria-hidden />
      </button>
    </div>
  );
}
