// Where the page runs. The shell injects its bridge object at document
// start, so its presence at load time is the whole test.

export const isNativeShell: boolean = typeof window !== 'undefined' && window.__NORVIX_IPC__ != null;

/** Label of the current window as the shell names it, or null outside it. */
export function currentWindowLabel(): string | null {
  if (typeof window === 'undefined') return null;
  const meta = window.__NORVIX_IPC__?.metadata;
  return meta?.currentWindow?.label ?? meta?.currentWebview?.label ?? null;
}

type CoreModule = typeof import('../bridge/core');
type EventModule = typeof import('../bridge/event');

let corePromise: Promise<CoreModule> | null = null;
let eventPromise: Promise<EventModule> | null = null;

// Loaded on first use only, so a page outside the shell never fetches them.
export function loadCore(): Promise<CoreModule> {
  if (!corePromise) {
    corePromise = import('../bridge/core').catch((err) => {
      corePromise = null;
      throw err;
    });
  }
  return corePromise;
}

export function loadEvent(): Promise<EventModule> {
  if (!eventPromise) {
    eventPromise = import('../bridge/event').catch((err) => {
      eventPromise = null;
      throw err;
    });
  }
  return eventPromise;
}
