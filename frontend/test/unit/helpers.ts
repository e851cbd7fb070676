import { act } from '@testing-library/react';
import { type MockInstance, vi } from 'vitest';
import type { NativeApi } from '../../src/native/api';
import type { EventName } from '../../src/native/contract';
import type { ClipItem } from '../../src/types';

export interface IpcCall {
  cmd: string;
  args: unknown;
}

/** Answer for one command: a value, or { reject } to fail with that value. */
export type IpcAnswer = unknown | { reject: unknown } | ((args: Record<string, unknown>) => unknown);

export interface FakeIpc {
  ipc: NorvixIpc;
  calls: IpcCall[];
  answers: Record<string, IpcAnswer>;
  /** Delivers a native event to the page's listeners: only the contract's names. */
  emit: (event: EventName, payload?: unknown) => void;
  listeners: Map<number, { event: string; handler: (e: NorvixIpcEvent) => void }>;
  unlistened: Array<{ event: string; id: number }>;
}

export function isReject(a: unknown): a is { reject: unknown } {
  return typeof a === 'object' && a !== null && 'reject' in a;
}

export function fakeIpc(answers: Record<string, IpcAnswer> = {}, label = 'main'): FakeIpc {
  const calls: IpcCall[] = [];
  const listeners = new Map<number, { event: string; handler: (e: NorvixIpcEvent) => void }>();
  const unlistened: Array<{ event: string; id: number }> = [];
  let nextId = 1;
  const fake: FakeIpc = {
    calls,
    answers,
    listeners,
    unlistened,
    emit(event, payload = null) {
      for (const l of Array.from(listeners.values())) if (l.event === event) l.handler({ event, payload });
    },
    ipc: {
      invoke(cmd, args) {
        calls.push({ cmd, args });
        const a = fake.answers[cmd];
        if (isReject(a)) return Promise.reject(a.reject);
        try {
          return Promise.resolve(typeof a === 'function' ? (a as (x: object) => unknown)(args) : (a ?? null));
        } catch (err) {
          return Promise.reject(err);
        }
      },
      listen(event, handler) {
        const id = nextId++;
        listeners.set(id, { event, handler });
        return Promise.resolve(id);
      },
      unlisten(event, id) {
        unlistened.push({ event, id });
        listeners.delete(id);
        return Promise.resolve();
      },
      metadata: { currentWindow: { label }, currentWebview: { label } },
    },
  };
  return fake;
}

/**
 * Fresh copies of the page modules, loaded as the page would be inside the
 * shell (with `ipc`) or in a plain browser (without).
 */
export async function loadPage(ipc?: FakeIpc) {
  vi.resetModules();
  if (ipc) window.__NORVIX_IPC__ = ipc.ipc;
  else delete window.__NORVIX_IPC__;
  const [{ nativeApi }, dock, readings, update, clip, shell] = await Promise.all([
    import('../../src/native/nativeApi'),
    import('../../src/stores/dockStore'),
    import('../../src/stores/readingsStore'),
    import('../../src/stores/updateStore'),
    import('../../src/stores/clipboardStore'),
    import('../../src/native/shell'),
    // Warm the bridge chunks so calls reach the fake within a few ticks.
    import('../../src/bridge/core'),
    import('../../src/bridge/event'),
  ]);
  return {
    nativeApi,
    useDockStore: dock.useDockStore,
    toSavedConfig: dock.toSavedConfig,
    useReadingsStore: readings.useReadingsStore,
    useUpdateStore: update.useUpdateStore,
    useClipboardStore: clip.useClipboardStore,
    isNativeShell: shell.isNativeShell,
  };
}

/** Stubs the webview's clipboard text interface; `text` is what reading answers. */
export function stubClipboard(initial = '') {
  const box = { text: initial, refuse: false };
  const clipboard = {
    readText: vi.fn(async () => {
      if (box.refuse) throw new DOMException('denied', 'NotAllowedError');
      return box.text;
    }),
    writeText: vi.fn(async (t: string) => {
      box.text = t;
    }),
  };
  Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true });
  return { box, clipboard };
}

export function removeClipboard() {
  Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
}

// Taken before any test fakes the clock: `until` turns the real event loop.
const nextTurn = globalThis.setTimeout.bind(globalThis);

/** One turn of the page's event loop: what was asked within the last one is done with. */
export function turn(): Promise<void> {
  return new Promise<void>((resolve) => nextTurn(resolve, 0));
}

/**
 * Waits one event-loop turn at a time until `check` stops throwing, however long the page's
 * chain of promises and timers; fails with the check's own error after `turns` turns. Works
 * whichever timers a test fakes.
 */
export async function until(check: () => void, turns = 5000): Promise<void> {
  for (let i = 0; ; i++) {
    try {
      check();
      return;
    } catch (err) {
      if (i >= turns) throw err;
    }
    await act(turn);
  }
}

export function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const OPTIONAL_CLIP_KEYS = [
  'is_sensitive',
  'image_preview',
  'windows_path',
  'wsl_path',
  'dimensions',
  'ocr_text',
  'shortcut',
  'collection_id',
] as const;

/** A clip as `load_clipboard_library` answers it: all thirteen keys, each absent optional one null. */
export function loadedClip(clip: ClipItem): ClipItem {
  const out: Record<string, unknown> = { ...clip };
  for (const key of OPTIONAL_CLIP_KEYS) if (out[key] === undefined) out[key] = null;
  return out as unknown as ClipItem;
}

export type SpiedApi = { [K in keyof NativeApi]: MockInstance<NativeApi[K]> };

/**
 * Spies on every method of the page's service layer, passing the calls through: what the page
 * asked, as it asked. The shell hears of a call some turns later; the layer hears of it at once.
 */
export function spyOnApi(api: NativeApi): SpiedApi {
  const methods = api as unknown as Record<string, (...args: unknown[]) => unknown>;
  return Object.fromEntries(Object.keys(methods).map((m) => [m, vi.spyOn(methods, m)])) as unknown as SpiedApi;
}

/** Waits until every request the page made of the layer has settled and none followed. */
export async function layerQuiet(asked: SpiedApi, rounds = 100): Promise<void> {
  for (let i = 0; ; i++) {
    const pending = Object.values(asked).flatMap((spy) => spy.mock.results.map((r) => r.value));
    await act(() => Promise.allSettled(pending));
    const now = Object.values(asked).reduce((n, spy) => n + spy.mock.calls.length, 0);
    if (now === pending.length) return;
    if (i >= rounds) throw new Error('the page keeps asking the layer');
  }
}
