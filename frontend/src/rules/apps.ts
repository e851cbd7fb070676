// Naming and window matching of pinned applications.
import type { PinnedApp, WindowInfo } from '../types';

/** A path's last component (after the last "\" and "/") without its first ".exe". */
export function executableBaseName(path: string): string {
  const cut = Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
  return path.slice(cut + 1).replace('.exe', '');
}

/** The name a picked executable gets on the bar. */
export function pickedAppName(path: string): string {
  return executableBaseName(path) || 'App';
}

interface Family {
  /** The application belongs to the family. */
  app: (path: string, name: string) => boolean;
  /** Texts of which one in a window title makes it the family's window. */
  titles: string[];
}

const has = (text: string, parts: string[]) => parts.some((p) => text.includes(p));

const FAMILIES: Family[] = [
  {
    app: (p, n) => has(p, ['wt', 'cmd', 'powershell']) || n.includes('terminal'),
    titles: ['terminal', 'powershell', 'cmd', 'bash', 'wsl'],
  },
  {
    app: (p, n) => p.includes('code') || has(n, ['vs code', 'visual studio']),
    titles: ['visual studio code', ' - code'],
  },
  {
    app: (p, n) => p.includes('chrome') || has(n, ['navegador', 'chrome']),
    titles: ['chrome', 'google chrome'],
  },
  {
    app: (p, n) => p.includes('spotify') || n.includes('spotify'),
    titles: ['spotify'],
  },
];

/** True when the open window `win` belongs to the pinned application `app`. */
export function matchesWindow(win: Pick<WindowInfo, 'title'>, app: Pick<PinnedApp, 'name' | 'exec_path'>): boolean {
  const t = (win.title ?? '').toLowerCase();
  const n = (app.name ?? '').toLowerCase();
  const p = (app.exec_path ?? '').toLowerCase();
  if (FAMILIES.some((f) => f.app(p, n) && has(t, f.titles))) return true;
  const b = executableBaseName(p);
  return (b.length > 2 && t.includes(b)) || (n.length > 2 && t.includes(n));
}

/** The first open window, in list order, that belongs to `app`; a list that is not one holds none. */
export function windowOf(app: PinnedApp, windows: readonly WindowInfo[] | null | undefined): WindowInfo | null {
  if (!Array.isArray(windows)) return null;
  return windows.find((w) => w && matchesWindow(w, app)) ?? null;
}
