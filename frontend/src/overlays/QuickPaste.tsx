import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import {
  Check,
  Clipboard,
  Code,
  CornerDownLeft,
  FileText,
  Image as ImageIcon,
  Library,
  Link,
  Palette,
  ShieldAlert,
  Terminal,
  Zap,
} from 'lucide-react';
import { usePreviewImage } from '../hooks/usePreviewImage';
import { useTimeout } from '../hooks/useTimeout';
import { useTypedSearch } from '../hooks/useTypedSearch';
import { errorText, nativeApi, PASTE_FAILED } from '../native/nativeApi';
import { isMonoClip, localImagePreview } from '../rules/clips';
import { PREVIEW_CHARS, clipLine, clipPreview, textPrefix } from '../rules/clipText';
import { searchClips } from '../rules/clipViews';
import { LAYER } from '../rules/layers';
import { altDigit, clipForTypedShortcut } from '../rules/overlaySearch';
import { DEFAULT_SHORTCUTS } from '../rules/settings';
import { useClipboardStore } from '../stores/clipboardStore';
import { useDockStore } from '../stores/dockStore';
import type { ClipItem } from '../types';
import { ComboboxList, ComboboxSearchRow, OverlayDialog, useCombobox } from './Combobox';

export interface QuickPasteProps {
  isOpen: boolean;
  onClose: () => void;
}

const FOCUS_DELAY_MS = 40;
const CLOSE_DELAY_MS = 220;
/** Shown when a failed paste brings no message of its own. */
// A row before it is measured: one line of text-sm with py-2.
const ROW_HEIGHT = 36;
// The list's box: the grid's height.
const LIST_HEIGHT = 290;
// The preview box: the panel's five twelfths less its padding, 96 px high.
const PREVIEW_BOX = { width: 256, height: 96, fit: 'contain' } as const;

/** Quick paste: finds a clip and pastes it into the application in front. Renders nothing while closed. */
export function QuickPaste({ isOpen, onClose }: QuickPasteProps) {
  // Each opening mounts a fresh body: query, selection and timers start over.
  if (!isOpen) return null;
  return createPortal(<QuickPasteBody onClose={onClose} />, document.body);
}

function TypeMark({ clip }: { clip: ClipItem }) {
  const cls = 'h-4 w-4 shrink-0';
  if (clip.is_sensitive) return <ShieldAlert className={`${cls} text-rose-400`} aria-hidden />;
  switch (clip.clip_type) {
    case 'image':
      return <ImageIcon className={`${cls} text-sky-300`} aria-hidden />;
    case 'color':
      return (
        <span
          className="h-4 w-4 shrink-0 rounded border border-white/20"
          style={{ backgroundColor: clip.content }}
          aria-hidden
        />
      );
    case 'code':
      return <Code className={`${cls} text-violet-300`} aria-hidden />;
    case 'link':
      return <Link className={`${cls} text-cyan-300`} aria-hidden />;
    default:
      return <FileText className={`${cls} text-white/60`} aria-hidden />;
  }
}

const keyOfClip = (clip: ClipItem) => clip.id;

function QuickPasteBody({ onClose }: { onClose: () => void }) {
  const clips = useClipboardStore((s) => s.clips);
  const extractingId = useClipboardStore((s) => s.isExtractingOcrId);
  const accelerator = useDockStore((s) => s.shortcuts?.quick_paste) || DEFAULT_SHORTCUTS.quick_paste;

  const [query, setQuery] = useState('');
  const [pasted, setPasted] = useState(false);
  const [pasting, setPasting] = useState(false);
  const [pasteError, setPasteError] = useState<string | null>(null);

  const inputRef = useRef<HTMLInputElement>(null);
  // The field's focus and the close after a paste; none outlives this opening.
  const timers = useTimeout();
  const inFlight = useRef(false);
  const mounted = useRef(true);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  const { list, listQuery } = useTypedSearch(clips, query);
  // Keys act on the query as typed, even before the list has caught up with it.
  const listNow = () => (listQuery === query ? list : searchClips(clips, query));

  useEffect(() => {
    mounted.current = true;
    const { loadLibrary, syncSystemClipboard } = useClipboardStore.getState();
    void loadLibrary();
    void syncSystemClipboard();
    timers.add(() => inputRef.current?.focus(), FOCUS_DELAY_MS);
    return () => {
      mounted.current = false;
    };
  }, [timers]);

  const paste = async (text: string) => {
    if (inFlight.current) return; // one paste at a time
    inFlight.current = true;
    setPasting(true);
    setPasteError(null);
    try {
      await nativeApi.pasteIntoActiveApp(text);
    } catch (err) {
      console.error('Falha ao colar no aplicativo ativo:', err);
      if (mounted.current) {
        setPasted(false);
        setPasting(false);
        setPasteError(errorText(err) || PASTE_FAILED);
      }
      inFlight.current = false;
      return;
    }
    if (!mounted.current) {
      inFlight.current = false;
      return;
    }
    setPasted(true);
    timers.add(() => {
      inFlight.current = false;
      setPasted(false);
      setPasting(false);
      onCloseRef.current();
    }, CLOSE_DELAY_MS);
  };

  const pasteAt = (index: number) => {
    const clip = listNow()[index];
    if (clip) void paste(clip.content);
  };

  const combobox = useCombobox({
    id: 'quick-paste',
    count: list.length,
    onPick: pasteAt,
    // Wherever the focus is inside quick paste: Enter on "Biblioteca" pastes too.
    keysOnWindow: true,
    onKey: (e) => {
      const d = altDigit(e);
      if (d === null || d < 1 || d > listNow().length) return false;
      e.preventDefault();
      pasteAt(d - 1);
      return true;
    },
  });
  const preview: ClipItem | undefined = list[combobox.selected] ?? list[0];

  const onQueryChange = (text: string) => {
    setQuery(text);
    const clip = clipForTypedShortcut(clips, text);
    if (clip) void paste(clip.content);
  };

  const openLibrary = () => {
    onClose();
    nativeApi.openClipboardLibraryWindow().catch(() => undefined);
  };

  return (
    <OverlayDialog
      label="Quick Paste"
      onClose={onClose}
      backdropClassName="fixed inset-0 flex items-center justify-center bg-black/50 p-4 backdrop-blur-sm"
      zIndex={LAYER.quickPaste}
      className="flex w-full max-w-[672px] flex-col overflow-hidden rounded-[24px] border border-white/10 bg-neutral-950/95 text-white shadow-2xl"
    >
      <ComboboxSearchRow
        combobox={combobox}
        inputRef={inputRef}
        aria-label="Buscar clips"
        data-no-shortcut-expand="true"
        placeholder="Quick Paste: busque texto, OCR em imagens ou digite ;atalho + espaço..."
        value={query}
        onValueChange={onQueryChange}
      >
        <button
          type="button"
          title="Abrir janela completa da Biblioteca de Clipboard"
          className="flex items-center gap-1 rounded-lg bg-white/10 px-2.5 py-1 text-xs font-medium text-white/80 hover:bg-white/20 focus-visible:outline focus-visible:outline-2 focus-visible:outline-amber-400"
          onClick={openLibrary}
        >
          <Library className="h-3.5 w-3.5" aria-hidden />
          Biblioteca
        </button>
      </ComboboxSearchRow>

      <div className="grid grid-cols-12" style={{ height: LIST_HEIGHT }}>
        <ComboboxList
          combobox={combobox}
          items={list}
          keyOf={keyOfClip}
          label="Clips"
          className="col-span-7 min-h-0 overflow-y-auto border-r border-white/10 px-2"
          virtual={{ estimateSize: ROW_HEIGHT, padding: 8, height: LIST_HEIGHT }}
          empty={
            <div className="flex h-full flex-col items-center justify-center gap-2 text-sm text-white/40">
              <Clipboard className="h-8 w-8" aria-hidden />
              Nenhum clip ou texto OCR encontrado
            </div>
          }
          optionClassName={(isSelected) =>
            `flex cursor-pointer items-center gap-2 rounded-lg px-2.5 py-2 text-sm ${
              isSelected ? 'bg-amber-500/20 text-amber-50' : 'text-white/80 hover:bg-white/5'
            }`
          }
          renderOption={(clip, i, isSelected) => (
            <>
              <TypeMark clip={clip} />
              {clip.shortcut && (
                <span className="shrink-0 rounded bg-amber-500 px-1.5 py-0.5 font-mono text-[10px] font-bold text-black">
                  {clip.shortcut}
                </span>
              )}
              {clip.ocr_text && (
                <span className="shrink-0 rounded bg-emerald-500/20 px-1.5 py-0.5 text-[10px] font-semibold text-emerald-300">
                  OCR
                </span>
              )}
              <span dir="auto" className={`min-w-0 flex-1 truncate ${isMonoClip(clip) ? 'font-mono text-xs' : ''}`}>
                {clipLine(clip)}
              </span>
              <span className="shrink-0 text-[10px] text-white/40">
                {isSelected ? '↵ Colar' : i < 9 ? `Alt+${i + 1}` : null}
              </span>
            </>
          )}
        />

        <div className="col-span-5 flex min-h-0 flex-col gap-2 overflow-y-auto p-3">
          {!preview ? (
            <div className="flex h-full items-center justify-center text-center text-sm text-white/40">
              Selecione um item para inspecionar
            </div>
          ) : (
            <Preview
              clip={preview}
              extracting={extractingId === preview.id}
              pasted={pasted}
              pasting={pasting}
              pasteError={pasteError}
              onPaste={(text) => void paste(text)}
            />
          )}
        </div>
      </div>

      <div className="flex items-center justify-between border-t border-white/10 px-4 py-2 text-[11px] text-white/50">
        <span>
          Atalho Global: <b className="text-white/80">{accelerator}</b> • Setas navegam •{' '}
          <b className="text-white/80">Enter</b> cola
        </span>
        <span className="flex items-center gap-1">
          <Palette className="h-3.5 w-3.5" aria-hidden />
          Digite ;atalho + espaço para expandir
        </span>
      </div>
    </OverlayDialog>
  );
}

interface PreviewProps {
  clip: ClipItem;
  extracting: boolean;
  pasted: boolean;
  pasting: boolean;
  pasteError: string | null;
  onPaste: (text: string) => void;
}

function Preview({ clip, extracting, pasted, pasting, pasteError, onPaste }: PreviewProps) {
  const isImage = clip.clip_type === 'image';
  const image = usePreviewImage(isImage ? localImagePreview(clip) : null, PREVIEW_BOX, true);
  const extract = () => {
    useClipboardStore
      .getState()
      .extractOcrForClip(clip.id)
      .catch(() => undefined);
  };
  return (
    <>
      <div className="flex items-center justify-between text-[10px] text-white/50">
        {clip.shortcut ? (
          <span className="flex items-center gap-1 rounded bg-amber-500 px-1.5 py-0.5 font-mono font-bold text-black">
            <Zap className="h-3 w-3" aria-hidden />
            {clip.shortcut}
          </span>
        ) : (
          <span className="font-semibold tracking-wide">{String(clip.clip_type).toUpperCase()}</span>
        )}
        <span>{clip.timestamp}</span>
      </div>
      {image.status === 'ready' && <img src={image.src} alt="" className="h-24 w-full rounded-lg object-contain" />}
      {image.status === 'loading' && <div className="h-24 w-full shrink-0 rounded-lg bg-white/5" />}
      <div
        dir="auto"
        className="max-h-28 overflow-y-auto break-all rounded-lg bg-black/40 p-2 font-mono text-xs text-white/80"
      >
        {clipPreview(clip)}
      </div>
      {clip.ocr_text ? (
        <div className="rounded-lg border border-emerald-500/30 bg-emerald-500/10 p-2 text-xs text-emerald-100">
          <div className="mb-1 flex items-center justify-between gap-2">
            <span className="font-semibold">🔍 Texto Extraído (OCR)</span>
            <button
              type="button"
              className="rounded bg-emerald-500/30 px-2 py-0.5 text-[10px] font-semibold hover:bg-emerald-500/50 focus-visible:outline focus-visible:outline-2 focus-visible:outline-emerald-300"
              onClick={() => onPaste(clip.ocr_text!)}
            >
              Colar OCR
            </button>
          </div>
          <div dir="auto" className="max-h-16 overflow-y-auto whitespace-pre-wrap break-words">
            {textPrefix(clip.ocr_text, PREVIEW_CHARS)}
          </div>
        </div>
      ) : (
        isImage && (
          <button
            type="button"
            disabled={extracting}
            className="rounded-lg bg-white/10 px-2 py-1.5 text-xs font-medium hover:bg-white/20 disabled:opacity-50 focus-visible:outline focus-visible:outline-2 focus-visible:outline-amber-400"
            onClick={extract}
          >
            {extracting ? 'Extraindo texto via OCR...' : 'Extrair Texto da Imagem (OCR)'}
          </button>
        )
      )}
      <div className="mt-auto flex flex-col gap-1">
        <button
          type="button"
          disabled={pasting && !pasted}
          className="flex items-center justify-center gap-2 rounded-lg bg-amber-500 px-3 py-2 text-sm font-semibold text-black hover:bg-amber-400 disabled:opacity-70 focus-visible:outline focus-visible:outline-2 focus-visible:outline-white"
          onClick={() => onPaste(clip.content)}
        >
          {pasted ? <Check className="h-4 w-4" aria-hidden /> : <CornerDownLeft className="h-4 w-4" aria-hidden />}
          {pasted ? 'Colado com Sucesso!' : 'Colar no Aplicativo Ativo'}
        </button>
        {pasteError !== null && (
          <span role="alert" className="break-words text-xs text-red-300">
            {pasteError}
          </span>
        )}
        {isImage && (
          <span className="flex items-center gap-1 text-[10px] text-white/40">
            <Terminal className="h-3 w-3" aria-hidden />
            Compatível com Terminal WSL
          </span>
        )}
      </div>
    </>
  );
}
