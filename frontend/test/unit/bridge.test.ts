import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../src/bridge/core';
import { listen } from '../../src/bridge/event';
import { subscribeNative } from '../../src/native/nativeEvents';
import { fakeIpc, loadPage, until } from './helpers';

afterEach(() => {
  delete window.__NORVIX_IPC__;
});

describe('page bridge', () => {
  it('invoke sends an empty object when no arguments are given and passes errors on', async () => {
    const ipc = fakeIpc({ ok: 1, bad: { reject: 'mensagem' } });
    window.__NORVIX_IPC__ = ipc.ipc;
    expect(await invoke('ok')).toBe(1);
    await expect(invoke('bad', { a: 1 })).rejects.toBe('mensagem');
    expect(ipc.calls).toEqual([
      { cmd: 'ok', args: {} },
      { cmd: 'bad', args: { a: 1 } },
    ]);
  });

  it('invoke rejects instead of throwing when there is no bridge', async () => {
    await expect(invoke('load_config')).rejects.toThrow('Ponte nativa indisponível');
  });

  it('listen hands the payload over; unsubscribing stops delivery and tells the shell', async () => {
    const ipc = fakeIpc();
    window.__NORVIX_IPC__ = ipc.ipc;
    const handler = vi.fn();
    const unlisten = await listen('config-updated', handler);
    ipc.emit('config-updated', { theme: 'dark' });
    expect(handler).toHaveBeenCalledWith({ event: 'config-updated', payload: { theme: 'dark' } });
    const [[id, registered]] = [...ipc.listeners];
    unlisten();
    unlisten();
    registered.handler({ event: 'config-updated', payload: 'late' });
    expect(handler).toHaveBeenCalledTimes(1);
    expect(ipc.unlistened).toEqual([{ event: 'config-updated', id }]);
  });

  it('a subscription that resolves after cleanup is cancelled at once', async () => {
    const ipc = fakeIpc();
    await loadPage(ipc);
    const { subscribeNative: subscribe } = await import('../../src/native/nativeEvents');
    const cleanup = subscribe({ 'settings-opened': () => undefined, 'config-updated': () => undefined });
    cleanup();
    await until(() => expect(ipc.unlistened.map((u) => u.event).sort()).toEqual(['config-updated', 'settings-opened']));
    expect(ipc.listeners.size).toBe(0);
  });

  it('outside the shell subscribing does nothing', () => {
    expect(subscribeNative({ 'config-updated': () => undefined })()).toBeUndefined();
  });
});
