import { X } from 'lucide-react';
import { type FormEvent, useRef, useState } from 'react';
import { useDismiss } from '../hooks/useDismiss';
import { useModalFocus } from '../hooks/useFocusScope';
import { normalizeShortcut } from '../rules/snippets';
import type { ClipCollection } from '../types';
import { button, field, iconButton, label, selectField } from './styles';
import { LAYER } from '../rules/layers';

export interface NewSnippet {
  content: string;
  /** Normalised; absent for no shortcut. */
  shortcut?: string;
  collection_id?: string;
}

export interface SnippetModalProps {
  open: boolean;
  collections: ClipCollection[];
  onClose: () => void;
  /** Settles once the snippet is saved; rejects when it was not (what was typed stays). */
  onSave: (snippet: NewSnippet) => Promise<void>;
}

/** Stays mounted while closed: closing without saving keeps what was typed. */
export function SnippetModal({ open, collections, onClose, onSave }: SnippetModalProps) {
  const [shortcut, setShortcut] = useState(';');
  const [collectionId, setCollectionId] = useState('');
  const [content, setContent] = useState('');
  const [saving, setSaving] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  useDismiss(panel, onClose, { enabled: open });
  useModalFocus(panel, open);
  if (!open) return null;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    const text = content.trim();
    if (!text) return;
    if (saving) return;
    const normalized = normalizeShortcut(shortcut);
    setSaving(true);
    onSave({
      content: text,
      ...(normalized ? { shortcut: normalized } : {}),
      ...(collectionId ? { collection_id: collectionId } : {}),
    }).then(
      () => {
        setSaving(false);
        setContent('');
        setShortcut(';');
      },
      () => setSaving(false),
    );
  };

  return (
    <div
      className="fixed inset-0 flex items-center justify-center bg-black/60 p-6 backdrop-blur-sm"
      style={{ zIndex: LAYER.libraryModal }}
    >
      {/* A form may not be a dialog itself: the dialog holds it. */}
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby="lib-snippet-title"
        className="w-full max-w-lg rounded-2xl border border-white/10 bg-zinc-900 p-5 shadow-2xl"
      >
        <form onSubmit={submit} className="space-y-4">
          <div className="flex items-start gap-3">
            <h2 id="lib-snippet-title" className="flex-1 text-sm font-bold text-white">
              Criar Novo Snippet ou Inline Shortcut (;atalho)
            </h2>
            <button type="button" onClick={onClose} aria-label="Fechar" title="Fechar" className={iconButton}>
              <X size={16} aria-hidden />
            </button>
          </div>
          <div className="space-y-1.5">
            <label htmlFor="lib-snippet-shortcut" className={label}>
              Gatilho Rápido (ex: ;welcome, ;assinatura, ;wsl):
            </label>
            <input
              id="lib-snippet-shortcut"
              type="text"
              value={shortcut}
              onChange={(e) => setShortcut(e.target.value)}
              data-no-shortcut-expand="true"
              placeholder=";welcome"
              className={`${field} font-mono`}
              autoFocus
            />
          </div>
          <div className="space-y-1.5">
            <label htmlFor="lib-snippet-collection" className={label}>
              Coleção / Pasta:
            </label>
            <select
              id="lib-snippet-collection"
              value={collectionId}
              onChange={(e) => setCollectionId(e.target.value)}
              className={selectField}
            >
              <option value="">Geral</option>
              {collections.map((col) => (
                <option key={col.id} value={col.id}>
                  {col.name}
                </option>
              ))}
            </select>
          </div>
          <div className="space-y-1.5">
            <label htmlFor="lib-snippet-content" className={label}>
              Conteúdo do Texto, Template ou Comando:
            </label>
            <textarea
              id="lib-snippet-content"
              dir="auto"
              rows={4}
              required
              value={content}
              onChange={(e) => setContent(e.target.value)}
              placeholder="Digite o texto completo que será inserido..."
              className={`${field} resize-none`}
            />
          </div>
          <div className="flex justify-end gap-2">
            <button type="button" onClick={onClose} className={`${button} text-white/70 hover:bg-white/10`}>
              Cancelar
            </button>
            <button type="submit" disabled={saving} className={`${button} bg-amber-500 text-black hover:bg-amber-400`}>
              Salvar Snippet
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}
