import { useEffect, useMemo, useState } from 'react';
import { type ClipView, visibleClips } from '../rules/clipViews';
import { selectedClip } from '../rules/libraryViews';
import { errorText } from '../native/nativeApi';
import { NoImageFound, useClipboardStore } from '../stores/clipboardStore';
import { ClipDetails } from './ClipDetails';
import { LibraryHeader } from './LibraryHeader';
import { LibraryRail } from './LibraryRail';
import { LibraryTimeline } from './LibraryTimeline';
import { LibraryToast, useToast } from './LibraryToast';
import { SetAsideNotice } from './SetAsideNotice';
import { type NewSnippet, SnippetModal } from './SnippetModal';

export interface ClipboardLibraryProps {
  isStandaloneWindow?: boolean;
  onClose?: () => void;
}

/** The clipboard library window's page: rail of views, timeline of clips, inspector. */
export function ClipboardLibrary({ isStandaloneWindow = false, onClose }: ClipboardLibraryProps) {
  const clips = useClipboardStore((s) => s.clips);
  const collections = useClipboardStore((s) => s.collections);
  const [view, setView] = useState<ClipView>('all');
  const [search, setSearch] = useState('');
  // Kept while the clip is hidden by the view or the search, so it comes back when shown again.
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [snippetOpen, setSnippetOpen] = useState(false);
  const [toast, showToast] = useToast();

  useEffect(() => {
    void useClipboardStore.getState().loadLibrary();
  }, []);

  // A keystroke filters over texts lowered once per clip record.
  const shown = useMemo(() => visibleClips(clips, view, search), [clips, view, search]);
  const selected = selectedClip(shown, selectedId);
  const store = useClipboardStore.getState;

  /** Runs a change of the library; its success is told only once it is saved, a failure with its reason. */
  const saved = async (change: () => Promise<void>, success: string): Promise<boolean> => {
    try {
      await change();
      showToast(success);
      return true;
    } catch (err) {
      showToast(errorText(err) || 'Falha ao salvar a biblioteca de clipboard.', true);
      return false;
    }
  };

  const capture = async () => {
    try {
      const clip = await store().captureImageFromClipboard();
      setSelectedId(clip.id);
      setView('image');
      showToast('Print capturado e adicionado à biblioteca!');
    } catch (err) {
      if (err instanceof NoImageFound) showToast('Nenhuma imagem encontrada no Ctrl+V do Windows');
      else showToast(errorText(err) || 'Falha ao salvar a biblioteca de clipboard.', true);
    }
  };

  // The dialog closes, its text cleared, only once the snippet is saved.
  const saveSnippet = async (snippet: NewSnippet) => {
    if (!(await saved(() => store().addCustomClip({ ...snippet, pinned: true }), 'Novo snippet / atalho adicionado!')))
      throw new Error('não salvo');
    setSnippetOpen(false);
  };

  return (
    <div className="flex h-screen w-screen select-none flex-col overflow-hidden bg-zinc-950 text-white">
      <LibraryHeader
        isStandaloneWindow={isStandaloneWindow}
        onCapture={() => void capture()}
        onNewSnippet={() => setSnippetOpen(true)}
        onClose={onClose}
      />
      <SetAsideNotice />
      <main className="grid min-h-0 flex-1 grid-cols-12">
        <div className="col-span-3 flex min-h-0 flex-col">
          <LibraryRail
            clips={clips}
            collections={collections}
            view={view}
            onView={setView}
            onAddCollection={(name, color) => {
              void saved(() => store().addCollection(name, color), 'Nova coleção criada!');
            }}
            onRemoveCollection={(id) => void store().removeCollection(id)}
            onClearUnpinned={() => {
              void saved(() => store().clearUnpinnedClips(), 'Itens não fixados foram limpos!');
            }}
            onToast={showToast}
          />
        </div>
        <div className="col-span-5 flex min-h-0 flex-col">
          <LibraryTimeline
            clips={shown}
            selectedId={selected?.id ?? null}
            search={search}
            onSearch={setSearch}
            onSelect={setSelectedId}
            onTogglePin={(id) => void store().togglePinClip(id)}
            onRemove={(id) => {
              void saved(() => store().removeClip(id), 'Item removido da biblioteca');
            }}
          />
        </div>
        <div className="col-span-4 flex min-h-0 flex-col">
          <ClipDetails clip={selected} collections={collections} onToast={showToast} />
        </div>
      </main>
      <SnippetModal
        open={snippetOpen}
        collections={collections}
        onClose={() => setSnippetOpen(false)}
        onSave={saveSnippet}
      />
      <LibraryToast toast={toast} />
    </div>
  );
}
