import { Check, Copy, FileText, Image, ScanText, Terminal, Zap } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { errorText, nativeApi, PASTE_FAILED } from '../native/nativeApi';
import { splitForEditor } from '../rules/clipText';
import { normalizeShortcut } from '../rules/snippets';
import { writeClipboardText } from '../native/systemClipboard';
import { useClipboardStore } from '../stores/clipboardStore';
import type { ClipCollection, ClipItem } from '../types';
import { button, field, label, selectField } from './styles';

interface Stored {
  id: string | null;
  content: string;
  shortcut: string;
  note: string;
}

// The content and note editors hold at most the start of a long text (see splitForEditor): what
// they save and copy is that start as edited, then the rest of the stored text.
const head = (text: string | null | undefined) => splitForEditor(text ?? '').head;
const rest = (text: string | null | undefined) => splitForEditor(text ?? '').rest;

const storedOf = (clip: ClipItem | null): Stored => ({
  id: clip?.id ?? null,
  content: head(clip?.content),
  shortcut: clip?.shortcut ?? '',
  note: head(clip?.ocr_text),
});

/**
 * The three editors of the selected clip. They are loaded when another clip is selected; when
 * the same clip changes in the store (a save here, a reload from another window) an editor takes
 * the new value only if it held no unsaved text, so saving one field never wipes another.
 */
function useEditors(clip: ClipItem | null) {
  const [content, setContent] = useState(() => head(clip?.content));
  const [shortcut, setShortcut] = useState(clip?.shortcut ?? '');
  const [note, setNote] = useState(() => head(clip?.ocr_text));
  const loaded = useRef<Stored>(storedOf(clip));
  const { id, content: storedContent, shortcut: storedShortcut, note: storedNote } = storedOf(clip);

  useEffect(() => {
    const prev = loaded.current;
    loaded.current = { id, content: storedContent, shortcut: storedShortcut, note: storedNote };
    const other = prev.id !== id;
    const follow = (before: string, after: string) => (current: string) =>
      other || current === before ? after : current;
    setContent(follow(prev.content, storedContent));
    setShortcut(follow(prev.shortcut, storedShortcut));
    setNote(follow(prev.note, storedNote));
  }, [id, storedContent, storedShortcut, storedNote]);

  return { content, setContent, shortcut, setShortcut, note, setNote };
}

export interface ClipDetailsProps {
  clip: ClipItem | null;
  collections: ClipCollection[];
  onToast: (message: string, failed?: boolean) => void;
}

export function ClipDetails({ clip, collections, onToast }: ClipDetailsProps) {
  const editors = useEditors(clip);
  const extractingId = useClipboardStore((s) => s.isExtractingOcrId);
  const selectedId = useRef<string | null>(null);
  selectedId.current = clip?.id ?? null;

  if (!clip) {
    return (
      <aside
        aria-label="Inspeção do Clip"
        className="flex items-center justify-center p-6 text-center text-sm text-white/40"
      >
        Selecione um item na timeline para inspecionar
      </aside>
    );
  }

  const store = useClipboardStore.getState();
  const isImage = clip.clip_type === 'image';
  const extracting = extractingId === clip.id;

  /** Saves a change of the clip; success is told once the save replied, a failure with its reason. */
  const saveClip = async (patch: Partial<ClipItem>, success?: string) => {
    try {
      await store.updateClip(clip.id, patch);
      if (success) onToast(success);
    } catch (err) {
      onToast(errorText(err) || 'Falha ao salvar a biblioteca de clipboard.', true);
    }
  };

  const saveShortcut = () => {
    const shortcut = normalizeShortcut(editors.shortcut);
    editors.setShortcut(shortcut ?? '');
    void saveClip({ shortcut }, shortcut ? `Atalho ${shortcut} salvo!` : 'Atalho removido');
  };

  const contentText = editors.content + rest(clip.content);
  const noteText = editors.note + rest(clip.ocr_text);

  const saveContent = () => {
    if (contentText !== clip.content) void saveClip({ content: contentText });
  };

  const extractOcr = async () => {
    const id = clip.id;
    try {
      const text = await store.extractOcrForClip(id);
      if (selectedId.current === id) editors.setNote(head(text));
      onToast('Texto extraído da imagem via OCR!');
    } catch {
      onToast('Falha ao extrair OCR desta imagem.');
    }
  };

  const copyImage = async () => {
    if (!clip.windows_path) return;
    try {
      await nativeApi.copyImageFileToClipboard(clip.windows_path);
      onToast('Imagem em pixels copiada para o Ctrl+V!');
    } catch (err) {
      console.error('Falha ao copiar imagem:', err);
    }
  };

  const paste = async () => {
    try {
      await nativeApi.pasteIntoActiveApp(clip.content);
      onToast('Enviado para colagem!');
    } catch (err) {
      console.error('Falha ao colar no aplicativo:', err);
      onToast(errorText(err) || PASTE_FAILED, true);
    }
  };

  const copy = (text: string, message: string) => {
    writeClipboardText(text);
    onToast(message);
  };

  return (
    <aside aria-label="Inspeção do Clip" className="flex min-h-0 flex-col gap-4 overflow-y-auto p-4">
      <div className="flex items-center gap-2">
        <h2 className="flex flex-1 items-center gap-1.5 text-sm font-bold text-white">
          <FileText size={15} aria-hidden />
          Inspeção do Clip
        </h2>
        <select
          aria-label="Coleção"
          value={clip.collection_id ?? ''}
          onChange={(e) => void store.updateClip(clip.id, { collection_id: e.target.value || undefined })}
          className={`${selectField} w-auto py-1 text-xs`}
        >
          <option value="">Sem pasta</option>
          {collections.map((col) => (
            <option key={col.id} value={col.id}>{`📁 ${col.name}`}</option>
          ))}
        </select>
      </div>

      <div className="space-y-1.5">
        <label htmlFor="lib-shortcut" className={label}>
          <Zap size={13} className="text-amber-400" aria-hidden />
          Inline Shortcut (ex: ;welcome, ;wsl):
        </label>
        <div className="flex gap-2">
          <input
            id="lib-shortcut"
            type="text"
            value={editors.shortcut}
            onChange={(e) => editors.setShortcut(e.target.value)}
            data-no-shortcut-expand="true"
            placeholder=";meuatalho"
            className={`${field} font-mono`}
          />
          <button
            type="button"
            onClick={saveShortcut}
            className={`${button} bg-amber-500 text-black hover:bg-amber-400`}
          >
            Salvar
          </button>
        </div>
      </div>

      <div className="space-y-1.5">
        <div className="flex items-center justify-between">
          <label htmlFor="lib-content" className={label}>
            Conteúdo do Clip:
          </label>
          <button
            type="button"
            onClick={() => copy(contentText || clip.content, 'Conteúdo copiado para o Ctrl+V!')}
            className={`${button} px-2 py-1 text-white/70 hover:bg-white/10`}
          >
            <Copy size={12} aria-hidden />
            Copiar
          </button>
        </div>
        <textarea
          id="lib-content"
          dir="auto"
          rows={4}
          value={editors.content}
          onChange={(e) => editors.setContent(e.target.value)}
          onBlur={saveContent}
          className={`${field} resize-none font-mono text-xs`}
        />
      </div>

      <div className="space-y-1.5">
        <div className="flex items-center justify-between">
          <label htmlFor="lib-note" className={label}>
            <ScanText size={13} aria-hidden />
            Texto Reconhecido na Imagem (OCR):
          </label>
          {isImage && (
            <button
              type="button"
              onClick={() => void extractOcr()}
              disabled={extracting}
              className={`${button} px-2 py-1 bg-cyan-500/20 text-cyan-200 hover:bg-cyan-500/30`}
            >
              {extracting ? 'Extraindo...' : '🔍 Extrair Texto (OCR)'}
            </button>
          )}
        </div>
        <textarea
          id="lib-note"
          dir="auto"
          rows={4}
          value={editors.note}
          onChange={(e) => editors.setNote(e.target.value)}
          placeholder={
            isImage
              ? 'Clique em "Extrair Texto (OCR)" para ler qualquer texto dentro deste print...'
              : 'Notas ou texto complementar para busca...'
          }
          className={`${field} resize-none text-xs`}
        />
        <div className="flex justify-end gap-2">
          {noteText !== '' && (
            <button
              type="button"
              onClick={() => copy(noteText, 'Texto do OCR copiado!')}
              className={`${button} text-white/70 hover:bg-white/10`}
            >
              Copiar Texto OCR
            </button>
          )}
          <button
            type="button"
            onClick={() => void saveClip({ ocr_text: noteText }, 'Texto do OCR atualizado!')}
            className={`${button} bg-white/10 text-white hover:bg-white/20`}
          >
            Salvar Nota/OCR
          </button>
        </div>
      </div>

      <div className="mt-auto grid grid-cols-2 gap-2">
        {isImage ? (
          <>
            <button
              type="button"
              onClick={() => copy(clip.wsl_path || clip.content, 'Caminho Linux (/mnt/c/...) copiado para o WSL!')}
              className={`${button} bg-white/10 py-2 text-white hover:bg-white/20`}
            >
              <Terminal size={14} aria-hidden />
              Copiar p/ WSL
            </button>
            <button
              type="button"
              onClick={() => void copyImage()}
              className={`${button} bg-amber-500 py-2 text-black hover:bg-amber-400`}
            >
              <Image size={14} aria-hidden />
              Copiar Imagem
            </button>
          </>
        ) : (
          <>
            <button
              type="button"
              onClick={() => copy(clip.content, 'Copiado para a área de transferência!')}
              className={`${button} bg-white/10 py-2 text-white hover:bg-white/20`}
            >
              <Copy size={14} aria-hidden />
              Copiar Clip
            </button>
            <button
              type="button"
              onClick={() => void paste()}
              className={`${button} bg-amber-500 py-2 text-black hover:bg-amber-400`}
            >
              <Check size={14} aria-hidden />
              Colar no App
            </button>
          </>
        )}
      </div>
    </aside>
  );
}
