import {
  Check,
  Code,
  Copy,
  Folder,
  Image as ImageIcon,
  Link,
  Pin,
  ShieldAlert,
  Terminal,
  Type,
  X,
  Zap,
} from 'lucide-react';
import { type ReactNode, useRef } from 'react';
import { useDismiss } from '../../hooks/useDismiss';
import { IconButton } from '../WidgetFrame';
import { namedKey } from '../../rules/keyIdentity';
import { menuPointOf, opensContextMenu } from '../../rules/menuKeys';
import { isTextField } from '../../rules/textField';
import { normalizeShortcut } from '../../rules/snippets';
import { usePreviewImage } from '../../hooks/usePreviewImage';
import type { VirtualRowProps } from '../../hooks/useVirtualRows';
import { isMonoClip, localImagePreview } from '../../rules/clips';
import { PREVIEW_CHARS, clipLine, textPrefix } from '../../rules/clipText';
import { useClipboardStore } from '../../stores/clipboardStore';
import type { ClipItem } from '../../types';
import type { ClipActions, CopiedMark, CopyControl } from './types';

const SHORTCUT_TOOLTIP = 'Definir atalho inline (ex: ;welcome)';
const COPY_TOOLTIP = 'Copiar conteúdo';
const DELETE_TOOLTIP = 'Excluir este item';

export interface ClipRowProps {
  /** Place and measuring of the row in its virtualised list. */
  rowProps?: VirtualRowProps;
  clip: ClipItem;
  index: number;
  /** The list's one Tab stop; the other rows and every row's buttons are reached with the arrows. */
  tabStop?: boolean;
  /** The copied mark when it names this clip. */
  copied: CopiedMark | null;
  ocrOpen: boolean;
  extracting: boolean;
  /** The shortcut editor's text when the editor is open for this clip. */
  editorText: string | null;
  actions: ClipActions;
}

function TypeMark({ clip }: { clip: ClipItem }) {
  if (clip.is_sensitive) {
    return (
      <span title="Conteúdo sensível detectado" className="shrink-0 text-rose-400">
        <ShieldAlert className="h-3.5 w-3.5" aria-label="Conteúdo sensível detectado" />
      </span>
    );
  }
  switch (clip.clip_type) {
    case 'image':
      return <Thumbnail clip={clip} />;
    case 'color':
      // The content goes in as one property value, so it cannot add a declaration of its own.
      return (
        <span
          data-testid="color-swatch"
          title={`Cor: ${clip.content}`}
          style={{ backgroundColor: clip.content }}
          className="h-3.5 w-3.5 shrink-0 rounded border border-white/30"
        />
      );
    case 'link':
      return <Link className="h-3.5 w-3.5 shrink-0 text-blue-300" aria-hidden="true" />;
    case 'code':
      return <Code className="h-3.5 w-3.5 shrink-0 text-emerald-300" aria-hidden="true" />;
    default:
      return <Type className="h-3.5 w-3.5 shrink-0 text-white/60" aria-hidden="true" />;
  }
}

const THUMBNAIL_BOX = { width: 28, height: 28, fit: 'cover' } as const;

function Thumbnail({ clip }: { clip: ClipItem }) {
  const image = usePreviewImage(localImagePreview(clip), THUMBNAIL_BOX);
  if (image.status === 'ready') {
    return <img src={image.src} alt="Preview" className="h-7 w-7 shrink-0 rounded object-cover" />;
  }
  if (image.status === 'loading') return <span className="h-7 w-7 shrink-0 rounded bg-white/5" />;
  return <ImageIcon className="h-3.5 w-3.5 shrink-0 text-sky-300" aria-hidden="true" />;
}

const smallButton =
  'flex items-center gap-1 rounded-md border border-white/10 px-1.5 py-0.5 text-[10px] transition-colors focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400';

/** A labelled button of a row; green while it holds the copied mark. Its click stays with it. */
function SmallButton(props: {
  title?: string;
  done?: boolean;
  disabled?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  const look = props.done
    ? 'border-emerald-400/40 bg-emerald-500/20 text-emerald-300'
    : 'bg-white/5 text-white/70 hover:bg-white/10 hover:text-white';
  return (
    <button
      type="button"
      title={props.title}
      disabled={props.disabled}
      tabIndex={-1}
      onClick={(e) => {
        e.stopPropagation();
        props.onClick();
      }}
      className={`${smallButton} ${look} disabled:opacity-60`}
    >
      {props.children}
    </button>
  );
}

// The row's small buttons: no tile look, a ring for the keyboard.
const ROW_BUTTON =
  'rounded p-0.5 transition-opacity focus:opacity-100 focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400';

function RowButton(props: { label: string; onClick: () => void; className: string; children: ReactNode }) {
  return <IconButton {...props} look={ROW_BUTTON} tabIndex={-1} />;
}

function ShortcutEditor({ clip, text, actions }: { clip: ClipItem; text: string; actions: ClipActions }) {
  const ref = useRef<HTMLDivElement>(null);
  // Escape closes the editor before the popover; a press elsewhere leaves it open.
  useDismiss(ref, actions.closeEditor, { outside: false, typingKeepsOpen: true });
  const save = () => {
    void useClipboardStore.getState().updateClip(clip.id, { shortcut: normalizeShortcut(text) });
    actions.closeEditor();
  };
  return (
    <div ref={ref} className="mt-1.5 flex gap-1" onClick={(e) => e.stopPropagation()}>
      <input
        type="text"
        value={text}
        autoFocus
        onChange={(e) => actions.setEditorText(e.target.value)}
        onKeyDown={(e) => {
          if (namedKey(e) === 'Enter') save();
        }}
        placeholder=";atalho"
        aria-label="Atalho inline"
        data-no-shortcut-expand="true"
        className="min-w-0 flex-1 rounded-md border border-amber-400/30 bg-black/40 px-2 py-0.5 font-mono text-[11px] text-amber-200 focus:border-amber-400 focus:outline-none"
      />
      <button
        type="button"
        onClick={save}
        className={`${smallButton} border-amber-400/40 bg-amber-500/20 text-amber-200 hover:bg-amber-500/30`}
      >
        Salvar ;Atalho
      </button>
    </div>
  );
}

/** One clip of the popover's list. */
export function ClipRow({
  rowProps,
  clip,
  index,
  tabStop = false,
  copied,
  ocrOpen,
  extracting,
  editorText,
  actions,
}: ClipRowProps) {
  const isImage = clip.clip_type === 'image';
  const mono = isMonoClip(clip);
  const marked = (control: CopyControl) => copied !== null && copied.control === control;

  return (
    <li
      {...rowProps}
      // Enter copies as a click does; the Menu key or Shift+F10, on the row or one of its buttons,
      // opens the row's menu beside it.
      tabIndex={tabStop ? 0 : -1}
      className="group cursor-pointer rounded-lg border border-transparent bg-white/[0.03] px-2 py-1.5 text-xs transition-colors hover:border-white/10 hover:bg-white/[0.07] focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400"
      onClick={() => actions.copyText(clip.id, clip.content, 'wsl')}
      onKeyDown={(e) => {
        if (opensContextMenu(e) && !isTextField(e.target as Element)) {
          e.preventDefault();
          e.stopPropagation();
          actions.openMenu(clip, menuPointOf(e.currentTarget));
          return;
        }
        if (e.target !== e.currentTarget || namedKey(e) !== 'Enter') return;
        e.preventDefault();
        actions.copyText(clip.id, clip.content, 'wsl');
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
        actions.openMenu(clip, e);
      }}
    >
      <div className="flex items-center gap-1.5">
        {index < 9 && (
          <span className="flex h-4 w-4 shrink-0 items-center justify-center rounded bg-white/10 text-[9px] font-bold text-white/60">
            {index + 1}
          </span>
        )}
        <TypeMark clip={clip} />
        {clip.shortcut && (
          <span
            title={`Atalho Inline: ${clip.shortcut}`}
            className="shrink-0 rounded bg-amber-500/20 px-1 font-mono text-[10px] text-amber-300"
          >
            {clip.shortcut}
          </span>
        )}
        <div className="min-w-0 flex-1">
          <div dir="auto" className={`truncate ${mono ? 'font-mono' : ''}`}>
            {clipLine(clip)}
          </div>
          {isImage && (
            <div className="truncate text-[10px] text-white/50">
              {`Print ${clip.dimensions || 'PNG'}${clip.ocr_text ? ' • Texto OCR extraído' : ''}`}
            </div>
          )}
        </div>
        <div className="flex shrink-0 items-center gap-0.5">
          <RowButton
            label={SHORTCUT_TOOLTIP}
            onClick={() => actions.toggleEditor(clip)}
            className={
              clip.shortcut ? 'text-amber-400' : 'text-white/50 opacity-0 hover:text-amber-300 group-hover:opacity-100'
            }
          >
            <Zap className="h-3 w-3" aria-hidden="true" />
          </RowButton>
          <RowButton
            label={clip.pinned ? 'Desafixar item' : 'Fixar item'}
            onClick={() => void useClipboardStore.getState().togglePinClip(clip.id)}
            className={
              clip.pinned ? 'text-amber-400' : 'text-white/50 opacity-0 hover:text-amber-300 group-hover:opacity-100'
            }
          >
            <Pin className="h-3 w-3" aria-hidden="true" />
          </RowButton>
          <RowButton
            label={COPY_TOOLTIP}
            onClick={() => actions.copyText(clip.id, clip.content, null)}
            className="text-white/60 hover:text-white"
          >
            {copied ? (
              <Check className="h-3 w-3 text-emerald-400" aria-hidden="true" />
            ) : (
              <Copy className="h-3 w-3" aria-hidden="true" />
            )}
          </RowButton>
          <RowButton
            label={DELETE_TOOLTIP}
            onClick={() => void useClipboardStore.getState().removeClip(clip.id)}
            className="text-white/50 opacity-0 hover:text-rose-400 group-hover:opacity-100"
          >
            <X className="h-3 w-3" aria-hidden="true" />
          </RowButton>
        </div>
      </div>

      {editorText !== null && <ShortcutEditor clip={clip} text={editorText} actions={actions} />}

      {clip.ocr_text && ocrOpen && (
        <div
          className="mt-1.5 rounded-md border border-emerald-400/20 bg-emerald-950/40 p-1.5 font-mono text-[10px] text-emerald-200"
          onClick={(e) => e.stopPropagation()}
        >
          <div className="mb-1 flex items-center justify-between gap-2">
            <span>🔍 Texto Extraído (OCR):</span>
            <SmallButton done={marked('ocr')} onClick={() => actions.copyText(clip.id, clip.ocr_text ?? '', 'ocr')}>
              {marked('ocr') ? 'Copiado!' : 'Copiar Texto OCR'}
            </SmallButton>
          </div>
          <div dir="auto" className="max-h-16 overflow-y-auto whitespace-pre-wrap">
            {textPrefix(clip.ocr_text, PREVIEW_CHARS)}
          </div>
        </div>
      )}

      {isImage && (
        <div className="mt-1.5 flex flex-wrap gap-1">
          <SmallButton
            title="Copiar caminho Linux (/mnt/c/...) para colar no terminal WSL"
            done={marked('wsl')}
            onClick={() => actions.copyText(clip.id, clip.wsl_path || clip.content, 'wsl')}
          >
            <Terminal className="h-3 w-3" aria-hidden="true" />
            WSL
          </SmallButton>
          <SmallButton
            title="Extrair texto contido na imagem via OCR Offline"
            disabled={extracting}
            onClick={() => (clip.ocr_text ? actions.toggleOcr(clip.id) : actions.recognise(clip))}
          >
            {extracting ? 'Lendo OCR...' : clip.ocr_text ? 'Ver OCR' : 'Extrair OCR'}
          </SmallButton>
          {clip.windows_path && (
            <>
              <SmallButton
                title={'Copiar caminho do arquivo no Windows (C:\\...)'}
                done={marked('win')}
                onClick={() => actions.copyText(clip.id, clip.windows_path ?? '', 'win')}
              >
                <Folder className="h-3 w-3" aria-hidden="true" />
                Win
              </SmallButton>
              <SmallButton
                title="Colocar a imagem em pixels de volta no Ctrl+V"
                done={marked('image')}
                onClick={() => actions.copyImage(clip)}
              >
                <ImageIcon className="h-3 w-3" aria-hidden="true" />
                Imagem
              </SmallButton>
            </>
          )}
        </div>
      )}
    </li>
  );
}
