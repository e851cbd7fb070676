import { type Range, type VirtualItem, defaultRangeExtractor, useVirtualizer } from '@tanstack/react-virtual';
import { type CSSProperties, useCallback, useEffect, useRef } from 'react';

export interface VirtualRowsOptions<T> {
  items: readonly T[];
  keyOf: (item: T) => string;
  /** A row's height before it is measured, in px. */
  estimateSize: number;
  /** Space between rows and at both ends of the list, in px. */
  gap?: number;
  padding?: number;
  /**
   * A row that stays rendered wherever the list is scrolled: the option a combobox names as its
   * active descendant must exist even after the wheel has moved it out of view.
   */
  keep?: number;
  /**
   * The scrolling box's height before it is measured, in px: the first render then holds the rows
   * in view, instead of an empty list that the measure fills in a second layout.
   */
  initialHeight?: number;
}

export interface VirtualRowProps {
  'data-index': number;
  ref: (el: Element | null) => void;
  style: CSSProperties;
}

/**
 * A list that renders only the rows in view (and a few around them), each measured once it is
 * laid out, so rows may differ in height. Put `scrollRef` on the scrolling box, give the element
 * inside it `listStyle`, and spread `rowProps(row)` on each rendered row.
 */
export function useVirtualRows<T, S extends HTMLElement = HTMLDivElement>(options: VirtualRowsOptions<T>) {
  const { items, keyOf, estimateSize, gap = 0, padding = 0, keep, initialHeight = 0 } = options;
  const scrollRef = useRef<S>(null);

  const getItemKey = useCallback((index: number) => keyOf(items[index]), [items, keyOf]);
  const rangeExtractor = useCallback(
    (range: Range) => {
      const indexes = defaultRangeExtractor(range);
      if (keep === undefined || keep < 0 || keep >= range.count || indexes.includes(keep)) return indexes;
      return [...indexes, keep].sort((a, b) => a - b);
    },
    [keep],
  );
  const estimate = useCallback(() => estimateSize, [estimateSize]);

  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: estimate,
    getItemKey,
    rangeExtractor,
    gap,
    paddingStart: padding,
    paddingEnd: padding,
    // Two rows beyond each end: a list's opening styles and lays out every row it renders (a few
    // milliseconds each on a slow machine), and a wheel's step needs no more.
    overscan: 2,
    initialRect: { width: 0, height: initialHeight },
    // Rows render with the next batch of updates; a synchronous flush from a row's measuring
    // (inside React's commit) is what React warns against.
    useFlushSync: false,
  });

  // A row out of view is rendered once the list has scrolled to it: it takes the focus then.
  const pendingFocus = useRef<{ index: number; scroll: boolean } | null>(null);
  const focusPending = () => {
    const next = pendingFocus.current;
    const row = next && scrollRef.current?.querySelector<HTMLElement>(`[data-index="${next.index}"]`);
    if (!next || !row) return;
    pendingFocus.current = null;
    row.focus({ preventScroll: !next.scroll });
  };
  useEffect(focusPending);

  const rowProps = (row: VirtualItem): VirtualRowProps => ({
    'data-index': row.index,
    ref: virtualizer.measureElement,
    style: { position: 'absolute', top: 0, left: 0, width: '100%', transform: `translateY(${row.start}px)` },
  });

  return {
    scrollRef,
    rows: virtualizer.getVirtualItems(),
    listStyle: { position: 'relative', height: virtualizer.getTotalSize() } as CSSProperties,
    rowProps,
    /** Scrolls the list just enough to show row `index` whole. */
    reveal: (index: number) => {
      if (index >= 0 && index < items.length) virtualizer.scrollToIndex(index, { align: 'auto' });
    },
    /**
     * Gives row `index` the focus now if it is rendered, else after the render that shows it.
     * The focus scrolls the list only with `scroll`: the caller scrolls it otherwise.
     */
    focusRow: (index: number, scroll = false) => {
      pendingFocus.current = { index, scroll };
      focusPending();
    },
    virtualizer,
  };
}
