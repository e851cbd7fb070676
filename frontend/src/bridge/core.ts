// Command calls through the shell's bridge object.

export type InvokeArgs = Record<string, unknown>;

function bridge(): NorvixIpc {
  const ipc = typeof window !== 'undefined' ? window.__NORVIX_IPC__ : undefined;
  if (!ipc) throw new Error('Ponte nativa indisponível');
  return ipc;
}

/** Resolves with the command's JSON reply; rejects with its error (a message string). */
export function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  try {
    return bridge().invoke(cmd, args) as Promise<T>;
  } catch (err) {
    return Promise.reject(err);
  }
}

export function listenRaw(event: string, handler: (e: NorvixIpcEvent) => void): Promise<number> {
  try {
    return bridge().listen(event, handler);
  } catch (err) {
    return Promise.reject(err);
  }
}

export function unlistenRaw(event: string, id: number): Promise<void> {
  try {
    return Promise.resolve(bridge().unlisten(event, id));
  } catch (err) {
    return Promise.reject(err);
  }
}
