import { type ComponentType, lazy, useState } from 'react';

export interface LazyView<P> {
  /** Renders the component, suspending (inside the caller's Suspense) until its chunk has arrived. */
  View: ComponentType<P>;
  /** Fetches the chunk ahead of need; once it is in, a new mount renders at once. */
  preload: () => Promise<void>;
}

/**
 * A view kept out of the window's first script: it loads from a chunk of its own, on its first
 * mount or when `preload` asks for it.
 */
export function lazyView<P extends object>(load: () => Promise<ComponentType<P>>): LazyView<P> {
  let loaded: ComponentType<P> | null = null;
  let pending: Promise<ComponentType<P>> | null = null;
  const fetch = () => {
    pending ??= load().then((component) => (loaded = component));
    return pending;
  };
  const Suspending = lazy(() => fetch().then((component) => ({ default: component })));

  function View(props: P) {
    // Chosen once per mount: changing from the suspending wrapper to the component itself would
    // remount the view and lose its state.
    const [Shown] = useState<ComponentType<P>>(() => loaded ?? (Suspending as unknown as ComponentType<P>));
    return <Shown {...props} />;
  }

  return {
    View,
    preload: () =>
      fetch().then(
        () => undefined,
        // A preload that fails leaves the first mount to try again and report.
        () => {
          pending = null;
        },
      ),
  };
}
