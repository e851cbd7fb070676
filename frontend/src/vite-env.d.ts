/// <reference types="vite/client" />

/** Settings of the implementation, injected at build time (vite.config.ts). */
declare const __NORVIX_SETTINGS__: {
  UPDATE_BASE_URL: string;
  CONTRIBUTIONS_API_URL: string;
  DEFAULT_GITHUB_USERNAME: string;
  REPOSITORY_PAGE_URL: string;
};

/** The product's version (package.json), the same value the native build uses. */
declare const __NORVIX_VERSION__: string;

interface NorvixIpcEvent {
  event: string;
  payload: unknown;
}

/** The bridge object the native shell injects before any page script runs. */
interface NorvixIpc {
  invoke(cmd: string, args: object): Promise<unknown>;
  listen(event: string, handler: (e: NorvixIpcEvent) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  metadata: {
    currentWindow: { label: string };
    currentWebview: { label: string };
  };
}

interface Window {
  __NORVIX_IPC__?: NorvixIpc;
  /** Set only by the browser test rig; the page hands it its stores. */
  __NORVIX_TEST_HOOKS__?: Record<string, unknown>;
}
