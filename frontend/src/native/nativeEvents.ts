import type { NativeEvent } from '../bridge/event';
import { isNativeShell, loadEvent } from './shell';

export type NativeEventHandlers = Record<string, (e: NativeEvent) => void>;

/**
 * Subscribes to native events for the life of a component; returns the
 * cleanup. Outside the shell there are no native events and nothing is
 * loaded. A subscription that resolves after cleanup is cancelled at once.
 */
export function subscribeNative(handlers: NativeEventHandlers): () => void {
  if (!isNativeShell) return () => undefined;
  let disposed = false;
  const unlisteners: Array<() => void> = [];
  for (const [name, handler] of Object.entries(handlers)) {
    loadEvent()
      .then((mod) => mod.listen(name, handler))
      .then((unlisten) => {
        if (disposed) unlisten();
        else unlisteners.push(unlisten);
      })
      .catch((err) => {
        console.error('Falha ao assinar evento nativo:', name, err);
      });
  }
  return () => {
    disposed = true;
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}
