// The readings the dock polls: the system metrics and the list of open windows.
import { create } from 'zustand';
import { nativeApi } from '../native/nativeApi';
import { asList } from '../rules/lists';
import type { SystemMetrics, WindowInfo } from '../types';

export interface ReadingsState {
  metrics: SystemMetrics | null;
  openWindows: WindowInfo[];

  updateMetrics: () => Promise<void>;
  fetchOpenWindows: () => Promise<void>;
}

export const useReadingsStore = create<ReadingsState>()((set, get) => ({
  metrics: null,
  openWindows: [],

  updateMetrics: async () => {
    try {
      if (await nativeApi.checkFullscreenApp()) return;
      set({ metrics: await nativeApi.getSystemMetrics() });
    } catch (err) {
      console.error('Erro ao atualizar métricas:', err);
    }
  },

  fetchOpenWindows: async () => {
    try {
      // Anything but a list (a null answer) would break window matching on the bar.
      const openWindows = asList<WindowInfo>(await nativeApi.listOpenWindows());
      // The same list every 4 s must not re-render the bar: each repaint costs the web process.
      if (JSON.stringify(openWindows) !== JSON.stringify(get().openWindows)) set({ openWindows });
    } catch (err) {
      console.error('Erro ao carregar janelas abertas:', err);
    }
  },
}));
