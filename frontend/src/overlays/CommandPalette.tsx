import { useMemo, useState } from 'react';
import { ArrowRight, Calculator, ExternalLink, Settings, Sparkles, Terminal } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import { calculate } from '../rules/calculator';
import { filterEntries } from '../rules/overlaySearch';
import { REPOSITORY_PAGE_URL } from '../rules/settings';
import { writeClipboardText } from '../native/systemClipboard';
import { useDockStore } from '../stores/dockStore';
import { LAYER } from '../rules/layers';
import { ComboboxList, ComboboxSearchRow, OverlayDialog, useCombobox } from './Combobox';

export interface CommandPaletteProps {
  isOpen: boolean;
  onClose: () => void;
  onOpenSettings: () => void;
}

export interface PaletteEntry {
  id: string;
  title: string;
  subtitle: string;
  icon: LucideIcon;
  category: string;
  run: () => void;
}

const keyOfEntry = (entry: PaletteEntry) => entry.id;

/** The command palette: actions, the active workspace's applications and a calculator. */
export function CommandPalette({ isOpen, onClose, onOpenSettings }: CommandPaletteProps) {
  // Each opening mounts a fresh body, so the query and the selection start over.
  if (!isOpen) return null;
  return <PaletteBody onClose={onClose} onOpenSettings={onOpenSettings} />;
}

function PaletteBody({ onClose, onOpenSettings }: Omit<CommandPaletteProps, 'isOpen'>) {
  const workspaces = useDockStore((s) => s.workspaces);
  const activeWorkspaceId = useDockStore((s) => s.activeWorkspaceId);
  const [query, setQuery] = useState('');
  const entries = useMemo(() => {
    const list: PaletteEntry[] = [];
    const result = calculate(query);
    if (result !== null) {
      list.push({
        id: 'calc-result',
        title: `= ${result}`,
        subtitle: `Resultado do cálculo: ${query} (clique ou Enter para copiar)`,
        icon: Calculator,
        category: 'Cálculo',
        run: () => {
          writeClipboardText(result);
          onClose();
        },
      });
    }
    list.push(
      {
        id: 'settings-open',
        title: 'Abrir Ajustes do Dock',
        subtitle: 'Configurações de layout, temas, widgets e atualizações',
        icon: Settings,
        category: 'Ações',
        run: () => {
          onOpenSettings();
          onClose();
        },
      },
      {
        id: 'open-github-repo',
        title: 'Repositório GitHub do Norvix Dock',
        subtitle: 'Ver código-fonte, issues e novas versões',
        icon: ExternalLink,
        category: 'Links',
        run: () => {
          try {
            // The shell hands a new-window request for a web address to the user's browser.
            window.open(REPOSITORY_PAGE_URL, '_blank', 'noopener,noreferrer');
          } catch {
            // Not shown: the palette closes either way.
          }
          onClose();
        },
      },
    );
    const workspace = workspaces.find((ws) => ws.id === activeWorkspaceId) ?? workspaces[0];
    for (const app of workspace?.pinned_apps ?? []) {
      list.push({
        id: `app-${app.id}`,
        title: app.name,
        subtitle: `Executar ${app.exec_path}`,
        icon: Terminal,
        category: 'Apps',
        run: () => {
          void useDockStore.getState().launchApp(app.exec_path);
          onClose();
        },
      });
    }
    return filterEntries(list, query);
  }, [query, workspaces, activeWorkspaceId, onClose, onOpenSettings]);

  const combobox = useCombobox({
    id: 'command-palette',
    count: entries.length,
    onPick: (index) => entries[index]?.run(),
  });

  return (
    <OverlayDialog
      label="Paleta de comandos"
      onClose={onClose}
      backdropClassName="fixed inset-0 bg-black/50 backdrop-blur-sm"
      zIndex={LAYER.overlay}
      className="mx-auto mt-24 flex w-full max-w-[576px] flex-col overflow-hidden rounded-2xl border border-white/10 bg-neutral-900/95 text-white shadow-2xl"
    >
      <ComboboxSearchRow
        combobox={combobox}
        autoFocus
        aria-label="Buscar comandos"
        placeholder="Digite para buscar apps, comandos ou faça contas (ex: 120 * 4)..."
        value={query}
        onValueChange={setQuery}
      />

      <ComboboxList
        combobox={combobox}
        items={entries}
        keyOf={keyOfEntry}
        label="Comandos"
        className="max-h-80 overflow-y-auto p-2"
        empty={
          <p className="px-3 py-6 text-center text-sm text-white/40">
            {`Nenhum comando ou aplicativo encontrado para "${query}"`}
          </p>
        }
        optionClassName={(isSelected) =>
          `flex cursor-pointer items-center gap-3 rounded-xl px-3 py-2 transition-all ${
            isSelected ? 'translate-x-1 bg-white/15' : 'hover:bg-white/5'
          }`
        }
        renderOption={(entry, _index, isSelected) => {
          const Icon = entry.icon;
          return (
            <>
              <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-black/50">
                <Icon className="h-4 w-4 text-white/80" aria-hidden />
              </span>
              <span className="min-w-0 flex-1">
                <span className="block truncate text-sm font-medium">{entry.title}</span>
                <span className="block truncate text-xs text-white/50">{entry.subtitle}</span>
              </span>
              <span className="shrink-0 text-[10px] uppercase tracking-wider text-white/40">{entry.category}</span>
              {isSelected && <ArrowRight className="h-4 w-4 shrink-0 text-white/60" aria-hidden />}
            </>
          );
        }}
      />

      <div className="flex items-center justify-between border-t border-white/10 px-4 py-2 text-[11px] text-white/50">
        <span className="flex items-center gap-1">
          Navegue com <kbd className="rounded bg-white/10 px-1">↑</kbd>
          <kbd className="rounded bg-white/10 px-1">↓</kbd> Execute com{' '}
          <kbd className="rounded bg-white/10 px-1">↵</kbd>
        </span>
        <span className="flex items-center gap-1">
          <Sparkles className="h-3.5 w-3.5" aria-hidden />
          Norvix Quick Command
        </span>
      </div>
    </OverlayDialog>
  );
}
