import { Archive } from 'lucide-react';
import { type DragEvent, useState } from 'react';
import { FileShelfPopover, type ShelfEntry } from './FileShelfPopover';
import { tileClass, usePopover } from './WidgetFrame';

/** Drop target that keeps the names and sizes of dropped files in memory only. */
export function DropZoneWidget() {
  const [files, setFiles] = useState<ShelfEntry[]>([]);
  const [dragging, setDragging] = useState(false);
  const { open, toggle, anchorRef } = usePopover();

  const onDragOver = (e: DragEvent) => {
    e.preventDefault();
    setDragging(true);
  };
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setDragging(false);
    // Only what is shown is kept; the files themselves are never read.
    const dropped = Array.from(e.dataTransfer?.files ?? [], (f) => ({ name: f.name, size: f.size }));
    if (dropped.length) setFiles((list) => [...list, ...dropped]);
  };

  const count = files.length;
  return (
    <div ref={anchorRef} className="relative">
      <button
        type="button"
        title={
          count
            ? `${count} arquivo(s) na prateleira. Clique para ver.`
            : 'Solte arquivos aqui para guardar temporariamente'
        }
        aria-expanded={open}
        aria-haspopup="dialog"
        onClick={toggle}
        onDragOver={onDragOver}
        onDragEnter={onDragOver}
        onDragLeave={() => setDragging(false)}
        onDrop={onDrop}
        data-dragging={dragging || undefined}
        className={tileClass(
          dragging ? 'drop' : open ? 'amber' : null,
          'flex w-12 flex-col items-center justify-center gap-0.5',
        )}
      >
        <Archive size={18} className={count ? 'text-amber-400' : 'text-white/70'} aria-hidden />
        <span className="text-[9px] font-medium text-white/70">{count ? 'Pronto' : 'Soltar'}</span>
        {count > 0 && (
          <span className="absolute -right-1 -top-1 flex h-4 min-w-4 items-center justify-center rounded-full bg-rose-500 px-1 text-[9px] font-bold">
            {count}
          </span>
        )}
      </button>
      {open && <FileShelfPopover files={files} onClear={() => setFiles([])} />}
    </div>
  );
}
