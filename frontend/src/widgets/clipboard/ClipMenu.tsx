import { useRef } from 'react';
import { createPortal } from 'react-dom';
import { useDismiss } from '../../hooks/useDismiss';
import { useMenu } from '../../hooks/useMenu';
import { useClipboardStore } from '../../stores/clipboardStore';
import type { ClipItem } from '../../types';
import type { ClipActions } from './types';
import { LAYER } from '../../rules/layers';

interface Item {
  label: string;
  run: () => void;
  danger?: boolean;
}

function menuItems(clip: ClipItem, actions: ClipActions): Array<Item | 'separator'> {
  const store = useClipboardStore.getState();
  const items: Array<Item | 'separator'> = [
    { label: 'Copiar conteúdo', run: () => actions.copyText(clip.id, clip.content, null) },
    { label: 'Definir ;Atalho Inline', run: () => actions.openEditor(clip) },
  ];
  if (clip.clip_type === 'image') {
    items.push({ label: 'Extrair Texto da Imagem (OCR)', run: () => actions.recognise(clip) });
    if (clip.windows_path) {
      const path = clip.windows_path;
      items.push(
        { label: 'Copiar caminho Windows', run: () => actions.copyText(clip.id, path, 'win') },
        { label: 'Copiar imagem (pixels)', run: () => actions.copyImage(clip) },
      );
    }
  }
  items.push(
    { label: clip.pinned ? 'Desafixar do topo' : 'Fixar no topo', run: () => void store.togglePinClip(clip.id) },
    'separator',
    { label: 'Excluir item', run: () => void store.removeClip(clip.id), danger: true },
  );
  return items;
}

/** The clip menu of a row's right-click, above the popover. */
export function ClipMenu({
  clip,
  left,
  top,
  actions,
}: {
  clip: ClipItem;
  left: number;
  top: number;
  actions: ClipActions;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useDismiss(ref, actions.closeMenu, { typingKeepsOpen: true });
  const menu = useMenu(ref, { open: true, target: `${clip.id} ${left} ${top}` });

  return createPortal(
    <div
      ref={ref}
      {...menu}
      aria-label="Opções do Clip"
      data-dock-interactive="true"
      style={{ position: 'fixed', zIndex: LAYER.clipMenu, left, top }}
      className="min-w-[190px] rounded-xl border border-white/15 bg-neutral-950/95 p-1.5 text-xs text-white shadow-2xl backdrop-blur-xl"
      onClick={(e) => e.stopPropagation()}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
      }}
    >
      <div className="px-2 pb-1 pt-0.5 text-[10px] font-semibold text-white/40" aria-hidden="true">
        Opções do Clip
      </div>
      {menuItems(clip, actions).map((item, i) =>
        item === 'separator' ? (
          <div key={`sep-${i}`} role="separator" className="my-1 h-px bg-white/10" />
        ) : (
          <button
            key={item.label}
            type="button"
            role="menuitem"
            onClick={() => {
              actions.closeMenu();
              item.run();
            }}
            className={`block w-full rounded-lg px-2 py-1.5 text-left transition-colors hover:bg-white/10 focus:bg-white/10 focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400 ${
              item.danger ? 'text-rose-400' : 'text-white/85'
            }`}
          >
            {item.label}
          </button>
        ),
      )}
    </div>,
    document.body,
  );
}
