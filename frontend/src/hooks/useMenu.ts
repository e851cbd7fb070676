import { type KeyboardEvent, type RefObject, useEffect } from 'react';
import { namedKey } from '../rules/keyIdentity';
import { menuKeyTarget } from '../rules/menuKeys';
import { useFocusReturn } from './useFocusScope';

export interface MenuOptions {
  open: boolean;
  /** Changes when the menu opens for something else (another row, another place): the first item takes the focus again. */
  target?: unknown;
}

/**
 * The keyboard of a `role="menu"` element at `ref`: the first item takes the focus when it opens,
 * Down and Up move with wrap-around, Home and End go to the ends, and the focus goes back to the
 * control that had it when the menu closes. Spread the returned props on the menu element.
 */
export function useMenu(ref: RefObject<HTMLElement | null>, { open, target }: MenuOptions) {
  // A menu opened by a right-click over a text field does not put the focus back into the field:
  // Escape typed there would no longer close the layer under the menu.
  useFocusReturn(ref, open, { toTextField: false });
  useEffect(() => {
    if (open) ref.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus({ preventScroll: true });
  }, [ref, open, target]);

  const onKeyDown = (e: KeyboardEvent<HTMLElement>) => {
    const items = Array.from(e.currentTarget.querySelectorAll<HTMLElement>('[role="menuitem"]:not([disabled])'));
    const next = menuKeyTarget(namedKey(e) ?? '', items.indexOf(document.activeElement as HTMLElement), items.length);
    if (next === null) return;
    e.preventDefault();
    items[next].focus();
  };
  return { role: 'menu' as const, tabIndex: -1, onKeyDown };
}
