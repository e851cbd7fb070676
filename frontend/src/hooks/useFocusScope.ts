import { type RefObject, useInsertionEffect, useLayoutEffect, useRef } from 'react';
import { namedKey } from '../rules/keyIdentity';
import { menuKeyTarget } from '../rules/menuKeys';
import { isTextField } from '../rules/textField';

const TABBABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]',
].join(',');

/** The elements inside `root` that Tab visits, in document order (tabindex order is not used). */
function tabbables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(TABBABLE)).filter(
    (el) => el.tabIndex >= 0 && el.getClientRects().length > 0 && !el.closest('[inert]'),
  );
}

/**
 * While `active`, Tab and Shift+Tab cycle through the focusable elements inside `ref` and never
 * reach the page behind it; focus that leaves it by other means (a pointer outside) is brought back.
 */
export function useFocusTrap(ref: RefObject<HTMLElement | null>, active: boolean): void {
  // A layout effect, so that it lets go before a focus return (declared after it) gives the focus back.
  useLayoutEffect(() => {
    const root = ref.current;
    if (!active || !root) return undefined;
    const onKeyDown = (e: KeyboardEvent) => {
      if (namedKey(e) !== 'Tab' || e.defaultPrevented) return;
      const stops = tabbables(root);
      e.preventDefault();
      if (stops.length === 0) return;
      const at = stops.indexOf(document.activeElement as HTMLElement);
      // Tab walks the layer as the arrows walk a menu: round, from either end.
      const next = menuKeyTarget(e.shiftKey ? 'ArrowUp' : 'ArrowDown', at, stops.length);
      if (next !== null) stops[next].focus();
    };
    const onFocusIn = (e: FocusEvent) => {
      if (e.target instanceof Node && !root.contains(e.target)) tabbables(root)[0]?.focus();
    };
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('focusin', onFocusIn);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('focusin', onFocusIn);
    };
  }, [ref, active]);
}

/**
 * While `active`, remembers what had the focus before; when it ends (closed or unmounted) and the
 * focus is inside `ref` or nowhere, gives the focus back. A focus the user has moved elsewhere
 * in the meantime stays where it is.
 */
export function useFocusReturn(
  ref: RefObject<HTMLElement | null>,
  active: boolean,
  { toTextField = true }: { toTextField?: boolean } = {},
): void {
  const before = useRef<Element | null>(null);
  // Read before the layer's own autofocus field takes the focus.
  useInsertionEffect(() => {
    if (active) before.current = document.activeElement;
  }, [active]);
  useLayoutEffect(() => {
    if (!active) return undefined;
    const root = ref.current;
    return () => {
      const had = before.current;
      before.current = null;
      const now = document.activeElement;
      const lost = !now || now === document.body || (!!root && root.contains(now));
      const back = had instanceof HTMLElement && had !== document.body && had.isConnected;
      if (lost && back && (toTextField || !isTextField(had))) {
        had.focus({ preventScroll: true });
      }
    };
  }, [ref, active, toTextField]);
}

/** A modal layer: Tab stays inside while open, and the focus goes back when it closes. */
export function useModalFocus(ref: RefObject<HTMLElement | null>, open: boolean): void {
  useFocusTrap(ref, open);
  useFocusReturn(ref, open);
}
