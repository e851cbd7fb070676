import { Clipboard, Pin, Search, X } from 'lucide-react';
import type { KeyboardEvent, MouseEvent } from 'react';
import { isMonoClip, localImagePreview, shownClipText } from '../lib/clips';
import type { ClipItem } from '../types';
import { field, focusRing, iconButton } from './styles';

export interface LibraryTimelineProps {
  clips: ClipItem[];
  selectedId: string | null;
  search: string;
  onSearch: (text: string) => void;
  onSelect: (id: string) => void;
  onTogglePin: (id: string) => void;
  onRemove: (id: string) => void;
}

export function LibraryTimeline(props: LibraryTimelineProps) {
  const { clips, selectedId } = props;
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
        <ul className="min-h-0 flex-1 space-y-2 overflow-y-auto pr-1">
          {clips.map((clip) => (
            <ClipCard key={clip.id} clip={clip} selected={clip.id === selectedId} {...props} />
          ))}
        </ul>
      )}
    </section>
  );
}

interface ClipCardProps extends Pick<LibraryTimelineProps, 'onSelect' | 'onTogglePin' | 'onRemove'> {
  clip: ClipItem;
  selected: boolean;
}

function ClipCard({ clip, selected, onSelect, onTogglePin, onRemove }: ClipCardProps) {
  const select = () => onSelect(clip.id);
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.target !== e.currentTarget || (e.key !== 'Enter' && e.key !== ' ')) return;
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
      tabIndex={0}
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
          onClick={own(() => onTogglePin(clip.id))}
          title="Fixar / Desafixar"
          aria-label="Fixar / Desafixar"
          aria-pressed={clip.pinned}
          className={`${iconButton} ${clip.pinned ? 'text-amber-400' : ''}`}
        >
          <Pin size={13} aria-hidden />
        </button>
        <button
          type="button"
          onClick={own(() => onRemove(clip.id))}
          title="Excluir item"
          aria-label="Excluir item"
          className={iconButton}
        >
          <X size={13} aria-hidden />
        </button>
      </div>
      <ClipBody clip={clip} />
    </li>
  );
}

function ClipBody({ clip }: { clip: ClipItem }) {
  const preview = clip.clip_type === 'image' ? localImagePreview(clip) : null;
  if (preview) {
    return (
      <div className="relative overflow-hidden rounded-lg">
        <img src={preview} alt="Screenshot" className="h-24 w-full object-cover" />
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
        {clip.content}
      </div>
    );
  }
  const mono = isMonoClip(clip) ? 'font-mono text-xs' : 'text-sm';
  return <p className={`line-clamp-2 break-all text-white/80 ${mono}`}>{shownClipText(clip)}</p>;
}
