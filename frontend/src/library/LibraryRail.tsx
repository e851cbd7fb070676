import { CodeXml, Image, Layers, Link2, type LucideIcon, Palette, Pin, Sparkles, Trash2, X, Zap } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useVirtualRows } from '../hooks/useVirtualRows';
import { type ClipCategory, type ClipView, categoryCounts, sameView } from '../rules/clipViews';
import { BUILT_IN_VIEWS } from '../rules/libraryViews';
import { expandShortcut } from '../rules/snippets';
import type { ClipCollection, ClipItem } from '../types';
import { CollectionForm } from './CollectionForm';
import { button, field, focusRing, iconButton, label } from './styles';

const VIEW_ICONS: Record<ClipCategory, LucideIcon> = {
  all: Layers,
  image: Image,
  shortcuts: Zap,
  pinned: Pin,
  code: CodeXml,
  link: Link2,
  color: Palette,
};

const rowClass = (current: boolean) =>
  `flex w-full items-center gap-2 rounded-lg px-2.5 py-1 text-left text-sm transition-colors ${focusRing} ${
    current ? 'bg-amber-500/20 text-amber-300' : 'text-white/70 hover:bg-white/5 hover:text-white'
  }`;

export interface LibraryRailProps {
  clips: ClipItem[];
  collections: ClipCollection[];
  view: ClipView;
  onView: (view: ClipView) => void;
  onAddCollection: (name: string, color: string) => void;
  onRemoveCollection: (id: string) => void;
  onClearUnpinned: () => void;
  onToast: (message: string) => void;
}

export function LibraryRail(props: LibraryRailProps) {
  const { clips, collections, view, onView } = props;
  const [formOpen, setFormOpen] = useState(false);
  const counts = useMemo(() => categoryCounts(clips), [clips]);

  return (
    <nav
      aria-label="Visualizações"
      className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto border-r border-white/10 p-3"
    >
      <ul className="space-y-0.5">
        {BUILT_IN_VIEWS.map(({ id, label: text }) => {
          const Icon = VIEW_ICONS[id];
          return (
            <li key={id}>
              <button
                type="button"
                onClick={() => onView(id)}
                aria-current={view === id}
                className={rowClass(view === id)}
              >
                <Icon size={15} aria-hidden />
                <span className="min-w-0 flex-1 break-words">{text}</span>
                <span className="rounded-full bg-white/10 px-1.5 text-[11px] tabular-nums">{counts[id]}</span>
              </button>
            </li>
          );
        })}
      </ul>

      {/* The collections shrink into a scrolling list of their own, so that the tester and the
          footer stay in reach however many collections there are. */}
      <section aria-labelledby="lib-collections" className="flex min-h-[7rem] shrink flex-col">
        <div className="flex items-center justify-between px-1">
          <h2 id="lib-collections" className="text-[11px] font-bold text-white/40">
            Minhas Coleções
          </h2>
          <button
            type="button"
            onClick={() => setFormOpen((open) => !open)}
            aria-expanded={formOpen}
            className={`${button} px-1.5 py-0.5 text-amber-400 hover:bg-white/10`}
          >
            + Criar
          </button>
        </div>
        <CollectionForm
          open={formOpen}
          onAdd={(name, color) => {
            setFormOpen(false);
            props.onAddCollection(name, color);
          }}
        />
        <CollectionList
          collections={collections}
          view={view}
          onView={onView}
          onRemoveCollection={props.onRemoveCollection}
        />
      </section>

      <ShortcutTester clips={clips} onToast={props.onToast} />

      <footer className="mt-auto flex items-center justify-between gap-2 border-t border-white/10 pt-3 text-xs text-white/50">
        <span>{clips.length} itens salvos</span>
        <button
          type="button"
          onClick={props.onClearUnpinned}
          className={`${button} px-2 py-1 text-red-300 hover:bg-red-500/20`}
        >
          <Trash2 size={13} aria-hidden />
          Limpar soltos
        </button>
      </footer>
    </nav>
  );
}

const keyOfCollection = (col: ClipCollection) => col.id;

interface CollectionListProps {
  collections: ClipCollection[];
  view: ClipView;
  onView: (view: ClipView) => void;
  onRemoveCollection: (id: string) => void;
}

/** The collections in view (and a few around them): a library may hold thousands. */
function CollectionList({ collections, view, onView, onRemoveCollection }: CollectionListProps) {
  // The current collection stays rendered, so a row that has the focus keeps it while scrolled away.
  const currentIndex = useMemo(
    () => collections.findIndex((col) => sameView(view, { collection: col.id })),
    [collections, view],
  );
  const list = useVirtualRows<ClipCollection>({
    items: collections,
    keyOf: keyOfCollection,
    estimateSize: 28,
    gap: 2,
    keep: currentIndex,
    initialHeight: 320,
  });
  return (
    <div ref={list.scrollRef} className="mt-1 min-h-0 overflow-y-auto">
      <ul style={list.listStyle}>
        {list.rows.map((row) => {
          const col = collections[row.index];
          const current = row.index === currentIndex;
          return (
            <li key={row.key} {...list.rowProps(row)} className="group">
              <button
                type="button"
                onClick={() => onView({ collection: col.id })}
                aria-current={current}
                className={`${rowClass(current)} pr-8`}
              >
                <span
                  className="h-2.5 w-2.5 shrink-0 rounded-full"
                  style={{ backgroundColor: col.color }}
                  aria-hidden
                />
                <span dir="auto" className="min-w-0 flex-1 truncate text-start" title={col.name}>
                  {col.name}
                </span>
              </button>
              <button
                type="button"
                onClick={() => onRemoveCollection(col.id)}
                title="Excluir coleção"
                aria-label="Excluir coleção"
                className={`${iconButton} absolute right-1 top-1/2 -translate-y-1/2 opacity-0 focus-visible:opacity-100 group-hover:opacity-100`}
              >
                <X size={13} aria-hidden />
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}

function ShortcutTester({ clips, onToast }: { clips: ClipItem[]; onToast: (message: string) => void }) {
  const [text, setText] = useState('');
  const change = (value: string) => {
    const expansion = expandShortcut(value, clips);
    if (!expansion) {
      setText(value);
      return;
    }
    setText(expansion.text);
    onToast(`Atalho ${expansion.shortcut} expandido automaticamente!`);
  };
  return (
    <section className="space-y-1.5">
      <label htmlFor="lib-tester" className={`${label} px-1`}>
        <Sparkles size={13} className="text-amber-400" aria-hidden />
        Testador de ;Atalhos
      </label>
      <textarea
        id="lib-tester"
        dir="auto"
        rows={3}
        value={text}
        onChange={(e) => change(e.target.value)}
        placeholder="Digite ;welcome ou ;build aqui para ver expandir automaticamente..."
        className={`${field} resize-none text-xs`}
      />
    </section>
  );
}
