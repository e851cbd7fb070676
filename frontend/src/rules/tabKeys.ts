// The keys of a tab list of `count` tabs, with `at` the selected one.
import { menuKeyTarget } from './menuKeys';

// Either pair of arrows walks the list, whatever its orientation: round, as a menu's do.
const AS_MENU_KEY: Record<string, string> = {
  ArrowDown: 'ArrowDown',
  ArrowRight: 'ArrowDown',
  ArrowUp: 'ArrowUp',
  ArrowLeft: 'ArrowUp',
  Home: 'Home',
  End: 'End',
};

/** The tab a key selects, or null when the key is not a tab-list key. */
export function tabKeyTarget(key: string | null, at: number, count: number): number | null {
  const asMenu = key === null ? undefined : AS_MENU_KEY[key];
  return asMenu ? menuKeyTarget(asMenu, at, count) : null;
}
