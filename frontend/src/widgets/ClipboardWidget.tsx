import { Clipboard } from 'lucide-react';
import { type MouseEvent, Suspense, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTimeout } from '../hooks/useTimeout';
import { clipMenuPosition, digitKeyIndex } from '../rules/clipPopover';
import { type ClipCategory, visibleClips } from '../rules/clipViews';
import { errorText, nativeApi } from '../native/nativeApi';
import { subscribeNative } from '../native/nativeEvents';
import { isTextField } from '../rules/textField';
import { writeClipboardText, writeTextWhenKnown } from '../native/systemClipboard';
import { NoImageFound, useClipboardStore } from '../stores/clipboardStore';
import { useDockStore } from '../stores/dockStore';
import type { ClipItem } from '../types';
import { afterNextPaint } from '../lib/afterNextPaint';
import { lazyView } from '../lib/lazyView';
import { UNDERLAY } from './WidgetFrame';
import type { ClipActions, CopiedMark, CopyControl } from './clipboard/types';

export const CLIPBOARD_TOOLTIP = 'Clipboard Inteligente, OCR & Inline Shortcuts (Ctrl+Alt+V p/ Quick Paste)';

// The popover and its list load right after the bar's first paint, not before it.
const popover = lazyView(() => import('./clipboard/ClipboardPopover').then((m) => m.ClipboardPopover));
export const preloadClipboardPopover = popover.preload;

const NO_CLIPS: readonly ClipItem[] = [];
const COPIED_MS = 1500;
const CAPTURE_STATUS_MS = 2500;
const OCR_ERROR_MS = 2000;

// Rejects the fallback text of an image copy that worked, so that nothing is written over it.
const IMAGE_COPIED = Symbol('image copied');

/** The bar's clipboard button and its popover. */
export function ClipboardWidget() {
  const barPosition = useDockStore((s) => s.barPosition);
  const clips = useClipboardStore((s) => s.clips);
  const isExtractingOcrId = useClipboardStore((s) => s.isExtractingOcrId);

  const [open, setOpen] = useState(false);
  // Opened with Enter or Space on the button: the popover then takes the focus.
  const [byKeyboard, setByKeyboard] = useState(false);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState<ClipCategory>('all');
  const [copied, setCopied] = useState<CopiedMark | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const [ocrShown, setOcrShown] = useState<ReadonlySet<string>>(() => new Set());
  const [editor, setEditor] = useState<{ id: string; text: string } | null>(null);
  const [menu, setMenu] = useState<{ clip: ClipItem; left: number; top: number } | null>(null);
  const afterCopy = useTimeout();
  const afterStatus = useTimeout();

  // A keystroke filters over texts lowered once per clip record; nothing is filtered while the
  // popover is closed.
  const filtered = useMemo(
    () => (open ? visibleClips(clips, category, search) : NO_CLIPS),
    [open, clips, search, category],
  );

  useEffect(() => {
    const unsubscribe = subscribeNative({
      'clipboard-library-updated': (e) => void useClipboardStore.getState().applySavedLibrary(e.payload),
    });
    const onFocus = () => void useClipboardStore.getState().syncSystemClipboard();
    window.addEventListener('focus', onFocus);
    // After the bar's first paint, as the dock window's own load, which this one joins.
    const cancelAfterPaint = afterNextPaint(() => {
      void useClipboardStore.getState().loadLibrary();
      void preloadClipboardPopover();
    });
    return () => {
      unsubscribe();
      cancelAfterPaint();
      window.removeEventListener('focus', onFocus);
    };
  }, []);

  const close = useCallback(() => {
    setOpen(false);
    setMenu(null);
    setEditor(null);
  }, []);

  const toggle = (e: MouseEvent) => {
    if (open) {
      close();
      return;
    }
    setByKeyboard(e.detail === 0);
    setOpen(true);
    // Read inside the click: the engine lets a page read the clipboard during a gesture.
    void useClipboardStore.getState().syncSystemClipboard();
  };

  const markCopied = useCallback(
    (id: string, control: CopyControl) => {
      setCopied({ id, control });
      afterCopy.restart(() => setCopied(null), COPIED_MS);
    },
    [afterCopy],
  );

  const showStatus = useCallback(
    (text: string, ms: number | null) => {
      setStatus(text);
      // A timer left by an earlier status must not clear this one.
      if (ms === null) afterStatus.clear();
      else afterStatus.restart(() => setStatus(null), ms);
    },
    [afterStatus],
  );

  const copyText = useCallback(
    (clipId: string, text: string, control: CopyControl) => {
      writeClipboardText(text);
      markCopied(clipId, control);
    },
    [markCopied],
  );

  const actions: ClipActions = {
    copyText,
    copyImage(clip) {
      const copy = nativeApi.copyImageFileToClipboard(clip.windows_path ?? '');
      // The fallback write must begin inside the click too; it writes only if the copy fails.
      const fallback = copy.then(
        () => Promise.reject(IMAGE_COPIED),
        () => clip.content,
      );
      writeTextWhenKnown(fallback).catch(() => undefined);
      copy.then(
        () => markCopied(clip.id, 'image'),
        () => markCopied(clip.id, null),
      );
    },
    recognise(clip) {
      useClipboardStore
        .getState()
        .extractOcrForClip(clip.id)
        .then(
          () => setOcrShown((shown) => new Set(shown).add(clip.id)),
          () => showStatus('Erro no OCR', OCR_ERROR_MS),
        );
    },
    toggleOcr(id) {
      setOcrShown((shown) => {
        const next = new Set(shown);
        if (!next.delete(id)) next.add(id);
        return next;
      });
    },
    capture() {
      showStatus('Capturando...', null);
      useClipboardStore
        .getState()
        .captureImageFromClipboard()
        .then(
          () => {
            setCategory('image');
            showStatus('Caminho WSL copiado!', CAPTURE_STATUS_MS);
          },
          (err: unknown) =>
            showStatus(
              err instanceof NoImageFound ? 'Sem imagem no Ctrl+V' : errorText(err) || 'Falha ao salvar',
              CAPTURE_STATUS_MS,
            ),
        );
    },
    toggleEditor(clip) {
      setEditor((current) => (current?.id === clip.id ? null : { id: clip.id, text: clip.shortcut || ';' }));
    },
    openEditor(clip) {
      setEditor({ id: clip.id, text: clip.shortcut || ';' });
    },
    setEditorText(text) {
      setEditor((current) => (current ? { ...current, text } : current));
    },
    closeEditor() {
      setEditor(null);
    },
    openMenu(clip, at) {
      setMenu({ clip, ...clipMenuPosition(at.clientX, at.clientY, window.innerWidth) });
    },
    closeMenu() {
      setMenu(null);
    },
    quickPaste() {
      close();
      window.dispatchEvent(new CustomEvent('open-quick-paste'));
    },
    openLibrary() {
      close();
      nativeApi.openClipboardLibraryWindow().catch(() => undefined);
    },
  };

  // Keys and window blur matter only while the popover is open.
  const filteredRef = useRef(filtered);
  filteredRef.current = filtered;
  useEffect(() => {
    if (!open) return undefined;
    const onKeyDown = (e: KeyboardEvent) => {
      if (isTextField(document.activeElement)) return;
      const index = digitKeyIndex(e);
      if (index === null) return;
      const clip = filteredRef.current[index];
      if (!clip) return;
      e.preventDefault();
      copyText(clip.id, clip.content, null);
    };
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('blur', close);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('blur', close);
    };
  }, [open, copyText, close]);

  return (
    <>
      <button
        type="button"
        title={CLIPBOARD_TOOLTIP}
        aria-label={CLIPBOARD_TOOLTIP}
        aria-expanded={open}
        aria-haspopup="dialog"
        onClick={toggle}
        onContextMenu={(e) => {
          // The bar's own menu is not for this widget.
          e.preventDefault();
          e.stopPropagation();
        }}
        className={`relative flex h-12 w-12 items-center justify-center rounded-2xl border border-white/20 bg-white/10 text-white shadow-lg ${UNDERLAY} transition-colors hover:bg-white/15 focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400`}
      >
        <Clipboard className="h-5 w-5 text-amber-400" aria-hidden="true" />
      </button>
      {open && (
        <Suspense fallback={null}>
          <popover.View
            barPosition={barPosition}
            clips={filtered}
            search={search}
            onSearch={setSearch}
            category={category}
            onCategory={setCategory}
            copied={copied}
            status={status}
            ocrShown={ocrShown}
            isExtractingOcrId={isExtractingOcrId}
            editor={editor}
            menu={menu}
            actions={actions}
            onClose={close}
            takeFocus={byKeyboard}
          />
        </Suspense>
      )}
    </>
  );
}
