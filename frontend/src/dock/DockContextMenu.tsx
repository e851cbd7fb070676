import { CirclePlus, Layers, PinOff, Play, SlidersVertical, Trash2 } from 'lucide-react';
import { type ReactNode, useRef } from 'react';
import { useDismiss } from '../hooks/useDismiss';
import { useMenu } from '../hooks/useMenu';
import { contextMenuPosition } from '../rules/dockLayout';
import { LAYER } from '../rules/layers';
import type { PinnedApp } from '../types';
import { addPickedApp } from './addPickedApp';

export type ContextMenuData =
  { type: 'app'; app: PinnedApp; x: number; y: number } | { type: 'dock'; x: number; y: number };

export interface DockContextMenuProps {
  data: ContextMenuData | null;
  onClose: () => void;
  onOpenSettings: () => void;
  onTogglePinApp: (appId: string) => void;
  onRemoveApp: (appId: string) => void;
  onLaunchApp: (execPath: string) => void;
}

interface Item {
  label: string;
  icon: ReactNode;
  tone?: 'danger';
  run: () => void;
}

const ICON = 'h-4 w-4 shrink-0';

/** The bar's and an application's right-click menu. */
export function DockContextMenu({
  data,
  onClose,
  onOpenSettings,
  onTogglePinApp,
  onRemoveApp,
  onLaunchApp,
}: DockContextMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  useDismiss(ref, onClose, { enabled: data !== null });
  const menu = useMenu(ref, { open: data !== null, target: data });
  if (!data) return null;

  let header: string;
  let groups: Item[][];
  if (data.type === 'app') {
    const { app } = data;
    header = app.name;
    groups = [
      [
        {
          label: 'Abrir aplicativo',
          icon: <Play className={`${ICON} text-emerald-400`} />,
          run: () => onLaunchApp(app.exec_path),
        },
        {
          label: 'Copiar caminho',
          icon: (
            <span className="w-4 shrink-0 text-center text-[13px] leading-none" aria-hidden="true">
              📋
            </span>
          ),
          run: () => {
            navigator.clipboard
              ?.writeText(app.exec_path)
              .catch((err) => console.error('Falha ao copiar caminho:', err));
          },
        },
        {
          label: 'Desafixar da barra',
          icon: <PinOff className={`${ICON} text-amber-400`} />,
          run: () => onTogglePinApp(app.id),
        },
      ],
      [
        {
          label: 'Remover deste ambiente',
          icon: <Trash2 className={ICON} />,
          tone: 'danger',
          run: () => onRemoveApp(app.id),
        },
      ],
    ];
  } else {
    header = 'Norvix Dock';
    groups = [
      [
        {
          label: 'Adicionar Aplicativo (.exe)...',
          icon: <CirclePlus className={`${ICON} text-emerald-400`} />,
          run: () => void addPickedApp(),
        },
        {
          label: 'Ajustes do Dock...',
          icon: <SlidersVertical className={`${ICON} text-blue-400`} />,
          run: onOpenSettings,
        },
        {
          label: 'Gerenciar Ambientes...',
          icon: <Layers className={`${ICON} text-purple-400`} />,
          run: onOpenSettings,
        },
      ],
    ];
  }

  const { left, top } = contextMenuPosition(data.x, data.y, window.innerWidth);
  const choose = (item: Item) => {
    // Close first: the file chooser of "add" may hold the page for a while.
    onClose();
    item.run();
  };

  return (
    <div
      ref={ref}
      {...menu}
      aria-label={header}
      className="fixed min-w-[180px] rounded-2xl border border-white/10 bg-neutral-900/95 p-1.5 text-white shadow-[0_18px_40px_-12px_rgba(0,0,0,0.8)] backdrop-blur-xl outline-none animate-menu-in"
      style={{ left, top, zIndex: LAYER.contextMenu }}
      onContextMenu={(e) => e.preventDefault()}
    >
      <div className="truncate px-2.5 pb-1.5 pt-1 text-[10px] font-semibold uppercase tracking-wider text-white/45">
        {header}
      </div>
      {groups.map((group, g) => (
        <div key={g} role="group">
          {g > 0 && <div role="separator" className="mx-1.5 my-1 h-px bg-white/10" />}
          {group.map((item) => (
            <button
              key={item.label}
              type="button"
              role="menuitem"
              onClick={() => choose(item)}
              className={`flex w-full items-center gap-2.5 rounded-xl px-2.5 py-2 text-left text-[13px] outline-none transition-colors duration-150 hover:bg-white/10 focus-visible:bg-white/10 focus-visible:ring-2 focus-visible:ring-cyan-400/70 ${
                item.tone === 'danger' ? 'text-rose-400 hover:bg-rose-500/15' : 'text-white/90'
              }`}
            >
              {item.icon}
              <span className="whitespace-nowrap">{item.label}</span>
            </button>
          ))}
        </div>
      ))}
    </div>
  );
}
