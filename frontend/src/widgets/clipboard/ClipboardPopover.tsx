import { Clipboard, Image as ImageIcon, Palette, Search, Trash2, Zap } from 'lucide-react';
import { type MutableRefObject, useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { useDismiss } from '../../hooks/useDismiss';
import { useFocusReturn } from '../../hooks/useFocusScope';
import { rowKeys, useRovingRow } from '../../hooks/useRovingRows';
import { useVirtualRows } from '../../hooks/useVirtualRows';
import { CLIP_CATEGORIES, popoverPlacement } from '../../rules/clipPopover';
import { namedKey } from '../../rules/keyIdentity';
import type { ClipCategory } from '../../rules/clipViews';
import { useClipboardStore } from '../../stores/clipboardStore';
import type { BarPosition, ClipItem, Unrecognised } from '../../types';
import { ClipMenu } from './ClipMenu';
import { ClipRow } from './ClipRow';
import type { ClipActions, CopiedMark } from './types';
import { LAYER } from '../../rules/layers';

export const SEARCH_PLACEHOLDER = 'Buscar texto, texto OCR em print, ;atalho ou cor...';
const CAPTURE_TOOLTIP =
  'Captura a imagem/print atual do Ctrl+V, exibe miniatura e gera o caminho pronto para colar no terminal WSL';
const CLEAR_TOOLTIP = 'Limpar itens não fixados';

export interface ClipboardPopoverProps {
  barPosition: BarPosition | Unrecognised;
  /** The filtered clips, in the store's order. */
  clips: readonly ClipItem[];
  search: string;
  onSearch: (text: string) => void;
  category: ClipCategory;
  onCategory: (category: ClipCategory) => void;
  copied: CopiedMark | null;
  status: string | null;
  ocrShown: ReadonlySet<string>;
  isExtractingOcrId: string | null;
  editor: { id: string; text: string } | null;
  menu: { clip: ClipItem; left: number; top: number } | null;
  actions: ClipActions;
  onClose: () => void;
  /** Opened from the keyboard: the popover takes the focus (its first row, or the search field). */
  takeFocus?: boolean;
}

/** Moves the focus to a row of the list, scrolling it into view first; false when there is none. */
type FocusRow = (index: number) => boolean;

const headerButtonLook =
  'flex items-center gap-1 whitespace-nowrap rounded-lg border border-white/10 bg-white/5 px-2 py-1 text-[11px] font-medium text-white/80 transition-colors hover:bg-white/10 hover:text-white focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400';
// Header buttons keep their width: their labels and the capture's status are read whole.
const headerButton = `${headerButtonLook} shrink-0`;

const keyOfClip = (clip: ClipItem) => clip.id;
// The list's box is at most this high, in px.
const LIST_MAX_HEIGHT = 192;

/**
 * The filtered clips, only those in view rendered; rows differ in height and are measured. The
 * list is one Tab stop (the row that had the focus last); Up and Down move the focus from row to
 * row, round from either end, Home, End and the page keys as far, Left and Right along a row's
 * buttons.
 */
function ClipList({
  clips,
  copied,
  ocrShown,
  isExtractingOcrId,
  editor,
  actions,
  focusRow,
}: ClipboardPopoverProps & { focusRow: MutableRefObject<FocusRow | null> }) {
  const roving = useRovingRow(clips, keyOfClip);
  // A one-line row is about 32 px high (an image row about 60), 4 px apart.
  const list = useVirtualRows<ClipItem>({
    items: clips,
    keyOf: keyOfClip,
    estimateSize: 32,
    gap: 4,
    initialHeight: LIST_MAX_HEIGHT,
    keep: roving.index,
  });
  focusRow.current = (index) => {
    if (index < 0 || index >= clips.length) return false;
    list.reveal(index);
    list.focusRow(index);
    return true;
  };
  return (
    <div
      ref={list.scrollRef}
      className="overflow-y-auto pr-1"
      style={{ maxHeight: LIST_MAX_HEIGHT }}
      onKeyDown={rowKeys(list, clips.length, { wrap: true })}
      onFocus={roving.onFocus}
    >
      <ul aria-label="Itens do clipboard" style={list.listStyle}>
        {list.rows.map((row) => {
          const clip = clips[row.index];
          return (
            <ClipRow
              key={row.key}
              rowProps={list.rowProps(row)}
              clip={clip}
              index={row.index}
              tabStop={row.index === roving.index}
              copied={copied?.id === clip.id ? copied : null}
              ocrOpen={ocrShown.has(clip.id)}
              extracting={isExtractingOcrId === clip.id}
              editorText={editor?.id === clip.id ? editor.text : null}
              actions={actions}
            />
          );
        })}
      </ul>
    </div>
  );
}

/** The clipboard popover, in the page's body above the bar. */
export function ClipboardPopover(props: ClipboardPopoverProps) {
  const { clips, search, category, status, menu, actions } = props;
  const ref = useRef<HTMLDivElement>(null);
  // Escape closes it (after an open menu or editor), never from a text field; a press elsewhere does not.
  useDismiss(ref, props.onClose, { outside: false, typingKeepsOpen: true });
  useFocusReturn(ref, true);
  const focusRow = useRef<FocusRow | null>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const { takeFocus } = props;
  useEffect(() => {
    if (takeFocus && !focusRow.current?.(0)) searchRef.current?.focus();
  }, [takeFocus]);

  return createPortal(
    <div
      ref={ref}
      role="dialog"
      aria-label="Clipboard Inteligente"
      data-dock-interactive="true"
      style={{ position: 'fixed', zIndex: LAYER.widgetPopover, width: 375, ...popoverPlacement(props.barPosition) }}
      className="rounded-2xl border border-white/20 bg-neutral-950/95 p-3 text-white shadow-2xl backdrop-blur-xl"
      onClick={(e) => {
        e.stopPropagation();
        actions.closeMenu();
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
      }}
    >
      {/* One line at the popover's width: the buttons and the capture's status keep their width,
          and the title alone gives way (the popover is named by it all the same). */}
      <div className="mb-2 flex items-center justify-between gap-1.5">
        <div
          className="flex min-w-0 shrink items-center gap-1.5 overflow-hidden text-sm font-semibold"
          title="Clipboard Inteligente"
        >
          <Clipboard className="h-4 w-4 shrink-0 text-amber-400" aria-hidden="true" />
          <span className="truncate">Clipboard Inteligente</span>
        </div>
        <div className="flex shrink-0 items-center gap-1">
          <button
            type="button"
            className={headerButton}
            title="Abrir Quick Paste Anywhere"
            onClick={actions.quickPaste}
          >
            <Zap className="h-3 w-3 shrink-0 text-amber-400" aria-hidden="true" />
            Quick Paste
          </button>
          <button
            type="button"
            className={headerButton}
            title="Abrir Janela Completa da Biblioteca de Clipboard & OCR"
            onClick={actions.openLibrary}
          >
            Biblioteca
          </button>
          <button type="button" className={headerButton} title={CAPTURE_TOOLTIP} onClick={actions.capture}>
            <ImageIcon className="h-3 w-3 shrink-0" aria-hidden="true" />
            {status ?? '+ Print'}
          </button>
          <button
            type="button"
            className={`${headerButton} px-1.5 hover:text-rose-300`}
            title={CLEAR_TOOLTIP}
            aria-label={CLEAR_TOOLTIP}
            onClick={() => void useClipboardStore.getState().clearUnpinnedClips()}
          >
            <Trash2 className="h-3.5 w-3.5" aria-hidden="true" />
          </button>
        </div>
      </div>

      <div className="relative mb-2">
        <Search
          className="pointer-events-none absolute left-2 top-1/2 h-3.5 w-3.5 -translate-y-1/2 text-white/40"
          aria-hidden="true"
        />
        <input
          ref={searchRef}
          type="text"
          value={search}
          onChange={(e) => props.onSearch(e.target.value)}
          onKeyDown={(e) => {
            // Down from the search field goes to the first row.
            if (namedKey(e) === 'ArrowDown' && focusRow.current?.(0)) e.preventDefault();
          }}
          placeholder={SEARCH_PLACEHOLDER}
          aria-label={SEARCH_PLACEHOLDER}
          data-no-shortcut-expand="true"
          className="w-full rounded-lg border border-white/10 bg-white/5 py-1.5 pl-7 pr-2 text-xs text-white placeholder:text-white/40 focus:border-amber-400/60 focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400"
        />
      </div>

      <div className="mb-2 flex flex-wrap gap-1" role="group" aria-label="Categorias">
        {CLIP_CATEGORIES.map((c) => (
          <button
            key={c.id}
            type="button"
            aria-pressed={category === c.id}
            onClick={() => props.onCategory(c.id)}
            className={`rounded-md px-2 py-0.5 text-[11px] transition-colors focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400 ${
              category === c.id
                ? 'bg-amber-500/20 text-amber-300'
                : 'bg-white/5 text-white/60 hover:bg-white/10 hover:text-white'
            }`}
          >
            {c.label}
          </button>
        ))}
      </div>

      {clips.length === 0 ? (
        <div className="flex flex-col items-center gap-2 py-4 text-center text-xs text-white/50">
          <span>Nenhum item encontrado nesta categoria</span>
          {category === 'image' && (
            <button type="button" className={headerButton} onClick={actions.capture}>
              Capturar imagem atual do Ctrl+V
            </button>
          )}
        </div>
      ) : (
        <ClipList {...props} focusRow={focusRow} />
      )}

      <div className="mt-2 flex items-center justify-between border-t border-white/10 pt-2 text-[10px] text-white/50">
        <span>
          Quick Paste: <b className="text-white/80">Ctrl+Alt+V</b>
        </span>
        <span className="flex items-center gap-1">
          <Palette className="h-3 w-3" aria-hidden="true" />
          OCR &amp; ;Atalhos Ativos
        </span>
      </div>

      {menu && <ClipMenu clip={menu.clip} left={menu.left} top={menu.top} actions={actions} />}
    </div>,
    document.body,
  );
}
