import { useDeferredValue, useMemo } from 'react';
import { searchClips } from '../rules/clipViews';
import type { ClipItem } from '../types';

// Without a GPU a frame with a blurred overlay can take a tenth of a second to composite, and a
// list that misses the keystroke's frame waits for the next one. So a search that has been taking
// less than half a frame runs in the keystroke's own render: the field and the list reach the
// screen together. A slower one (a huge library, a slow machine) follows the field when the engine
// has time, so it never holds up typing.
export const QUICK_SEARCH_MS = 8;

// What the last search over a query took, in this page. Libraries do not change size by orders of
// magnitude between two keystrokes, so the last one is a fair guess for the next.
let lastSearchMs = 0;

/** Test hook: forget what earlier searches took. */
export function resetSearchCost(): void {
  lastSearchMs = 0;
}

/**
 * The clips a typed query finds: `list` is the search for `listQuery`, which is `query` itself when
 * searches are quick and may lag one render behind it when they are not.
 */
export function useTypedSearch(
  clips: readonly ClipItem[],
  query: string,
): { list: readonly ClipItem[]; listQuery: string } {
  const deferred = useDeferredValue(query);
  const listQuery = lastSearchMs < QUICK_SEARCH_MS ? query : deferred;
  const list = useMemo(() => {
    const start = performance.now();
    const found = searchClips(clips, listQuery);
    // An empty query finds the list itself and says nothing of what a search costs.
    if (listQuery.trim() !== '') lastSearchMs = performance.now() - start;
    return found;
  }, [clips, listQuery]);
  return { list, listQuery };
}
