import { useEffect } from 'react';
import { expandSnippet } from '../rules/snippets';
import { useClipboardStore } from '../stores/clipboardStore';

/** Writes `value` so that React sees the change (its own tracker is bypassed by the native setter). */
function setFieldValue(field: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  const setter = Object.getOwnPropertyDescriptor(proto, 'value')?.set;
  if (setter) setter.call(field, value);
  else field.value = value;
}

/**
 * Expands ";word " snippet shortcuts typed into the page's own text fields, with the clips the
 * store holds at the keystroke (read then, so a library change re-renders nothing).
 */
export function useSnippetExpansion(): void {
  useEffect(() => {
    // The input event an expansion sends passes this listener again; it must not expand anew.
    let expanding = false;
    const onInput = (e: Event) => {
      if (expanding) return;
      const field = e.target;
      if (!(field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement)) return;
      if (field.getAttribute('data-no-shortcut-expand') === 'true') return;
      const next = expandSnippet(field.value, useClipboardStore.getState().clips);
      if (next === null) return;
      expanding = true;
      try {
        setFieldValue(field, next);
        field.dispatchEvent(new Event('input', { bubbles: true }));
      } finally {
        expanding = false;
      }
    };
    window.addEventListener('input', onInput, true);
    return () => window.removeEventListener('input', onInput, true);
  }, []);
}
