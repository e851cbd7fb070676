// Event subscriptions through the shell's bridge object.
import { listenRaw, unlistenRaw } from './core';

export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
}

export type UnlistenFn = () => void;

/**
 * Subscribes to a native event. The returned function removes the handler at
 * once (late deliveries are dropped) and tells the shell to stop delivering.
 */
export async function listen<T = unknown>(event: string, handler: (e: NativeEvent<T>) => void): Promise<UnlistenFn> {
  let active = true;
  const id = await listenRaw(event, (e) => {
    if (active) handler({ event: e?.event ?? event, payload: e?.payload as T });
  });
  return () => {
    if (!active) return;
    active = false;
    unlistenRaw(event, id).catch((err) => {
      console.warn('Falha ao cancelar inscrição de evento nativo:', event, err);
    });
  };
}
