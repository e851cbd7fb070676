import { currentWindowLabel } from '../native/shell';

export type WindowView = 'main' | 'settings' | 'clipboard-library';

function asView(value: string | null | undefined): WindowView | null {
  return value === 'settings' || value === 'clipboard-library' ? value : null;
}

/** Inside the shell the window label decides; the `view` query serves outside it. */
export function getWindowView(): WindowView {
  if (typeof window === 'undefined') return 'main';
  const byLabel = asView(currentWindowLabel());
  if (byLabel) return byLabel;
  return asView(viewQuery()) ?? 'main';
}

function viewQuery(): string | null {
  try {
    return new URLSearchParams(window.location.search).get('view');
  } catch {
    return null;
  }
}
