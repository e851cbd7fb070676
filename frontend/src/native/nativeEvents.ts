import type { NativeEvent } from '../bridge/event';
import type { EventName, Events } from './contract';
import { isNativeShell, loadEvent } from './shell';

/** Handlers by event name: only the contract's names, each given its own payload type. */
export type NativeEventHandlers = { [K in EventName]?: (e: NativeEvent<Events[K]>) => void };

/**
 * Subscribes to native events for the life of a component; returns the
 * cleanup. Outside the shell there are no native events and nothing is
 * loaded. A subscription that resolves after cleanup is cancelled at once.
 */
export function subscribeNative(handlers: NativeEventHandlers): () => void {
  if (!isNativeShell) return () => undefined;
  let disposed = false;
  const unlisteners: Array<() => void> = [];
  for (const [name, handler] of Object.entries(handlers) as Array<[EventName, (e: NativeEvent) => void]>) {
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
