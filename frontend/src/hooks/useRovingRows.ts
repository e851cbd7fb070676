import { type FocusEvent, type KeyboardEvent, useState } from 'react';
import { namedKey } from '../rules/keyIdentity';
import { menuKeyTarget } from '../rules/menuKeys';
import { isTextField } from '../rules/textField';
import type { useVirtualRows } from './useVirtualRows';

type VirtualRows = ReturnType<typeof useVirtualRows<unknown>>;

/** The row of a list (an element marked `data-index`) that holds `el`, or -1. */
function rowIndexOf(el: EventTarget | null): { row: HTMLElement | null; index: number } {
  const row = el instanceof Element ? el.closest<HTMLElement>('[data-index]') : null;
  return { row, index: row ? Number(row.getAttribute('data-index')) : -1 };
}

/**
 * The row of a virtual list that is its one Tab stop: the row that had the focus last (followed by
 * its key, so a list that changes under it keeps it), else `fallback`, else the first. Give the
 * list `keep: index`, so that the stop stays rendered wherever the list is scrolled, and put
 * `onFocus` on the box that holds the rows.
 */
export function useRovingRow<T>(items: readonly T[], keyOf: (item: T) => string, fallback = -1) {
  const [currentKey, setCurrentKey] = useState<string | null>(null);
  const at = currentKey === null ? -1 : items.findIndex((item) => keyOf(item) === currentKey);
  const index = at >= 0 ? at : Math.min(Math.max(fallback, 0), items.length - 1);
  const onFocus = (e: FocusEvent<HTMLElement>) => {
    const { index: i } = rowIndexOf(e.target);
    if (i >= 0 && i < items.length) setCurrentKey(keyOf(items[i]));
  };
  return { index, onFocus };
}

/**
 * The keys of a virtual list whose rows take the focus, for the box that holds the rows: Up and
 * Down move to the next row (round from either end with `wrap`), Home and End to the ends, PageUp
 * and PageDown a page, and Left and Right walk the focused row and its buttons. The focus always
 * lands on a row that is rendered (the engine's own Home, End and page keys scroll to an estimate
 * and let the focused row be unmounted). Keys typed in a text field are left to it.
 */
export function rowKeys(list: VirtualRows, count: number, { wrap = false }: { wrap?: boolean } = {}) {
  const move = (index: number, scroll = false) => {
    list.reveal(index);
    list.focusRow(index, scroll);
  };
  return (e: KeyboardEvent<HTMLElement>) => {
    const key = namedKey(e);
    if (!key || e.altKey || e.metaKey || e.shiftKey || isTextField(e.target as Element)) return;
    // Ctrl+Home and Ctrl+End go to the ends as Home and End do; Ctrl with any other key is not the list's.
    if (e.ctrlKey && key !== 'Home' && key !== 'End') return;
    const { row, index: at } = rowIndexOf(e.target);
    switch (key) {
      case 'ArrowDown':
      case 'ArrowUp': {
        const next = wrap
          ? menuKeyTarget(key, at, count)
          : Math.max(0, Math.min(count - 1, at < 0 ? 0 : at + (key === 'ArrowDown' ? 1 : -1)));
        if (next === null || count === 0) return;
        e.preventDefault();
        move(next);
        return;
      }
      case 'Home':
        if (count === 0) return;
        e.preventDefault();
        list.virtualizer.scrollToIndex(0, { align: 'start' });
        list.focusRow(0);
        return;
      case 'End':
        if (count === 0) return;
        e.preventDefault();
        list.virtualizer.scrollToEnd();
        list.focusRow(count - 1);
        return;
      case 'PageUp':
      case 'PageDown': {
        const box = list.scrollRef.current;
        if (!box || count === 0) return;
        e.preventDefault();
        // A page's scroll takes the focus along, to the row at the same height in the box.
        const from = box.scrollTop;
        const to = Math.max(
          0,
          Math.min(box.scrollHeight - box.clientHeight, from + (key === 'PageDown' ? 1 : -1) * box.clientHeight),
        );
        const start = at >= 0 ? (list.virtualizer.measurementsCache[at]?.start ?? from) : from;
        const height = Math.min(Math.max(start - from, 0), box.clientHeight - 1);
        let index = list.virtualizer.getVirtualItemForOffset(to + height)?.index ?? Math.max(at, 0);
        // At either end of the list the page moves no further: the focus goes to the end row.
        if (to === from) index = key === 'PageDown' ? count - 1 : 0;
        if (to !== from) list.virtualizer.scrollToOffset(to);
        list.focusRow(index, true);
        return;
      }
      case 'ArrowLeft':
      case 'ArrowRight': {
        if (!row) return;
        const stops = [
          row,
          ...Array.from(row.querySelectorAll<HTMLElement>('button:not([disabled])')).filter(
            (el) => el.getClientRects().length > 0,
          ),
        ];
        const i = stops.indexOf(document.activeElement as HTMLElement);
        const next = Math.max(0, Math.min(stops.length - 1, (i < 0 ? 0 : i) + (key === 'ArrowRight' ? 1 : -1)));
        e.preventDefault();
        stops[next].focus({ preventScroll: true });
        return;
      }
      default:
    }
  };
}
