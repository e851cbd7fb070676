import { Clipboard, Pin, Search, X } from 'lucide-react';
import { type KeyboardEvent, type MouseEvent, useMemo } from 'react';
import { usePreviewImage } from '../hooks/usePreviewImage';
import { rowKeys, useRovingRow } from '../hooks/useRovingRows';
import { type VirtualRowProps, useVirtualRows } from '../hooks/useVirtualRows';
import { isMonoClip, localImagePreview } from '../rules/clips';
import { namedKey } from '../rules/keyIdentity';
import { LINE_CHARS, clipLine, textPrefix } from '../rules/clipText';
import type { ClipItem } from '../types';
import { amberIconButton, field, focusRing, iconButton } from './styles';

export interface LibraryTimelineProps {
  clips: readonly ClipItem[];
  selectedId: string | null;
  search: string;
  onSearch: (text: string) => void;
  onSelect: (id: string) => void;
  onTogglePin: (id: string) => void;
  onRemove: (id: string) => void;
}

export function LibraryTimeline(props: LibraryTimelineProps) {
  const { clips } = props;
  return (
    <section aria-label="Timeline" className="flex min-h-0 flex-col gap-3 border-r border-white/10 p-3">
      <div className="relative">
        <Search
          size={15}
          className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-white/40"
          aria-hidden
        />
        <input
          type="search"
          value={props.search}
          onChange={(e) => props.onSearch(e.target.value)}
          data-no-shortcut-expand="true"
          placeholder="Buscar por texto, código, texto reconhecido por OCR ou ;atalho..."
          className={`${field} pl-9`}
        />
      </div>
      {clips.length === 0 ? (
        <div className="flex flex-1 flex-col items-center justify-center gap-2 text-sm text-white/40">
          <Clipboard size={28} aria-hidden />
          Nenhum item encontrado nesta visualização
        </div>
      ) : (
        <CardList {...props} />
      )}
    </section>
  );
}

const keyOfClip = (clip: ClipItem) => clip.id;

/** The cards in view (and a few around them); cards differ in height and are measured. */
function CardList(props: LibraryTimelineProps) {
  const { clips, selectedId } = props;
  // A text card is about 84 px high, an image card about 150; 8 px apart.
  // The list is one Tab stop: the card that had the focus last (at first the selected one), which
  // stays rendered wherever the list is scrolled; the arrows and the page keys move the focus.
  const selectedIndex = useMemo(() => clips.findIndex((clip) => clip.id === selectedId), [clips, selectedId]);
  const roving = useRovingRow(clips, keyOfClip, selectedIndex);
  const list = useVirtualRows<ClipItem>({
    items: clips,
    keyOf: keyOfClip,
    estimateSize: 84,
    gap: 8,
    keep: roving.index,
  });
  // Previews are drawn for the cards' width (less the card's padding), in steps so that
  // resizing the window does not draw them again at every pixel.
  const width = Math.ceil(Math.max((list.virtualizer.scrollRect?.width ?? 0) - 28, 1) / 160) * 160;
  const onKeyDown = rowKeys(list, clips.length);
  return (
    <div
      ref={list.scrollRef}
      className="min-h-0 flex-1 overflow-y-auto pr-1"
      onKeyDown={onKeyDown}
      onFocus={roving.onFocus}
    >
      <ul style={list.listStyle}>
        {list.rows.map((row) => {
          const clip = clips[row.index];
          return (
            <ClipCard
              key={row.key}
              rowProps={list.rowProps(row)}
              clip={clip}
              selected={clip.id === selectedId}
              tabStop={row.index === roving.index}
              previewWidth={width}
              {...props}
            />
          );
        })}
      </ul>
    </div>
  );
}

interface ClipCardProps extends Pick<LibraryTimelineProps, 'onSelect' | 'onTogglePin' | 'onRemove'> {
  rowProps: VirtualRowProps;
  clip: ClipItem;
  selected: boolean;
  /** The list's one Tab stop; the other cards and every card's buttons are reached with the arrows. */
  tabStop: boolean;
  previewWidth: number;
}

function ClipCard({ rowProps, clip, selected, tabStop, previewWidth, onSelect, onTogglePin, onRemove }: ClipCardProps) {
  const select = () => onSelect(clip.id);
  const onKeyDown = (e: KeyboardEvent) => {
    const key = namedKey(e);
    if (e.target !== e.currentTarget || (key !== 'Enter' && key !== ' ')) return;
    e.preventDefault();
    select();
  };
  // The card's own buttons act on the clip without selecting it.
  const own = (action: () => void) => (e: MouseEvent) => {
    e.stopPropagation();
    action();
  };

  return (
    <li
      {...rowProps}
      tabIndex={tabStop ? 0 : -1}
      aria-current={selected}
      onClick={select}
      onKeyDown={onKeyDown}
      className={`cursor-pointer rounded-xl border p-3 transition-colors ${focusRing} ${
        selected ? 'border-amber-400/70 bg-amber-500/10' : 'border-white/10 bg-white/5 hover:border-white/20'
      }`}
    >
      <div className="mb-2 flex items-center gap-1.5 text-[10px] font-bold">
        <span className="rounded bg-white/10 px-1.5 py-0.5 text-white/70">{clip.clip_type.toUpperCase()}</span>
        {clip.shortcut && (
          <span className="rounded bg-amber-500/20 px-1.5 py-0.5 font-mono text-amber-300">{clip.shortcut}</span>
        )}
        {clip.ocr_text && <span className="rounded bg-cyan-500/20 px-1.5 py-0.5 text-cyan-300">🔍 OCR Disponível</span>}
        <span className="ml-auto font-normal text-white/40">{clip.timestamp}</span>
        <button
          type="button"
          tabIndex={-1}
          onClick={own(() => onTogglePin(clip.id))}
          title="Fixar / Desafixar"
          aria-label="Fixar / Desafixar"
          aria-pressed={clip.pinned}
          className={clip.pinned ? amberIconButton : iconButton}
        >
          <Pin size={13} aria-hidden />
        </button>
        <button
          type="button"
          tabIndex={-1}
          onClick={own(() => onRemove(clip.id))}
          title="Excluir item"
          aria-label="Excluir item"
          className={iconButton}
        >
          <X size={13} aria-hidden />
        </button>
      </div>
      <ClipBody clip={clip} previewWidth={previewWidth} />
    </li>
  );
}

function ClipBody({ clip, previewWidth }: { clip: ClipItem; previewWidth: number }) {
  const src = clip.clip_type === 'image' ? localImagePreview(clip) : null;
  const image = usePreviewImage(src, { width: previewWidth, height: 96, fit: 'cover' });
  if (src) {
    return (
      <div className="relative h-24 overflow-hidden rounded-lg bg-white/5">
        {image.status === 'ready' && <img src={image.src} alt="Screenshot" className="h-24 w-full object-cover" />}
        {clip.dimensions && (
          <span className="absolute bottom-1 right-1 rounded bg-black/70 px-1.5 py-0.5 text-[10px] text-white">
            {clip.dimensions}
          </span>
        )}
      </div>
    );
  }
  if (clip.clip_type === 'color') {
    return (
      <div className="flex items-center gap-2 text-sm text-white/80">
        <span
          className="h-6 w-6 shrink-0 rounded border border-white/20"
          style={{ backgroundColor: clip.content }}
          aria-hidden
        />
        {textPrefix(clip.content, LINE_CHARS)}
      </div>
    );
  }
  const mono = isMonoClip(clip) ? 'font-mono text-xs' : 'text-sm';
  return (
    <p dir="auto" className={`line-clamp-2 break-all text-white/80 ${mono}`}>
      {clipLine(clip)}
    </p>
  );
}
