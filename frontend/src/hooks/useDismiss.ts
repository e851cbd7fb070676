import { type RefObject, useEffect, useRef } from 'react';
import { namedKey } from '../rules/keyIdentity';
import { isTextField } from '../rules/textField';

// One stack of dismissable layers for the whole page (context menus, popovers, overlays, an
// open editor inside a popover). Escape closes only the topmost layer; a press outside a layer
// closes it, unless the press lands in a layer opened above it (a menu opened from a popover).
interface Layer {
  ref: RefObject<HTMLElement | null>;
  onDismiss: () => void;
  escape: boolean;
  outside: boolean;
  typingKeepsOpen: boolean;
}

const layers: Layer[] = [];
let listening = false;

function contains(layer: Layer, target: EventTarget | null): boolean {
  const el = layer.ref.current;
  return !!el && target instanceof Node && el.contains(target);
}

function onKeyDown(e: KeyboardEvent) {
  if (namedKey(e) !== 'Escape') return;
  for (let i = layers.length - 1; i >= 0; i--) {
    const layer = layers[i];
    if (!layer.escape) continue;
    // Escape typed into a text field of a layer that leaves keys to its fields closes nothing.
    if (layer.typingKeepsOpen && isTextField(document.activeElement)) return;
    layer.onDismiss();
    e.stopPropagation();
    return;
  }
}

function onPointerDown(e: Event) {
  for (const layer of layers.slice().reverse()) {
    if (contains(layer, e.target)) return;
    if (layer.outside) layer.onDismiss();
  }
}

function listen(on: boolean) {
  if (on === listening) return;
  listening = on;
  const method = on ? 'addEventListener' : 'removeEventListener';
  document[method]('keydown', onKeyDown as EventListener, true);
  document[method]('mousedown', onPointerDown, true);
}

export interface DismissOptions {
  enabled?: boolean;
  /** Escape dismisses (default true). */
  escape?: boolean;
  /** A press outside dismisses (default true). */
  outside?: boolean;
  /** Escape closes nothing while a text field has the focus (default false). */
  typingKeepsOpen?: boolean;
}

/** Registers `ref` as a dismissable layer while `enabled`; the latest layer is the top one. */
export function useDismiss(
  ref: RefObject<HTMLElement | null>,
  onDismiss: () => void,
  { enabled = true, escape = true, outside = true, typingKeepsOpen = false }: DismissOptions = {},
): void {
  const dismissRef = useRef(onDismiss);
  dismissRef.current = onDismiss;
  useEffect(() => {
    if (!enabled) return undefined;
    const layer: Layer = { ref, onDismiss: () => dismissRef.current(), escape, outside, typingKeepsOpen };
    // Nested layers mount inner first; a layer that holds another goes below it.
    const el = ref.current;
    const inner = el ? layers.findIndex((l) => !!l.ref.current && el.contains(l.ref.current)) : -1;
    if (inner >= 0) layers.splice(inner, 0, layer);
    else layers.push(layer);
    listen(true);
    return () => {
      const i = layers.indexOf(layer);
      if (i >= 0) layers.splice(i, 1);
      if (layers.length === 0) listen(false);
    };
  }, [ref, enabled, escape, outside, typingKeepsOpen]);
}
