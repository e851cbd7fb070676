// The updater as the page sees it: the latest check and whether its download has finished.
import { create } from 'zustand';
import { nativeApi } from '../native/nativeApi';
import type { UpdateInfo } from '../types';

export interface UpdateState {
  updateInfo: UpdateInfo | null;
  isCheckingUpdate: boolean;
  isUpdateDownloaded: boolean;

  checkForUpdates: () => Promise<UpdateInfo | null>;
}

export const useUpdateStore = create<UpdateState>()((set) => ({
  updateInfo: null,
  isCheckingUpdate: false,
  isUpdateDownloaded: false,

  checkForUpdates: async () => {
    set({ isCheckingUpdate: true });
    try {
      const info = await nativeApi.checkForUpdates();
      set({ updateInfo: info, isCheckingUpdate: false });
      if (info?.has_update && typeof info.download_url === 'string' && info.download_url !== '') {
        nativeApi.downloadUpdateSilent(info.download_url).then(
          () => {
            console.log('[AutoUpdater] Atualização baixada com sucesso e pronta para reiniciar.');
            set({ isUpdateDownloaded: true });
          },
          (err) => {
            console.warn('[AutoUpdater] Falha no download silencioso:', err);
          },
        );
      }
      return info;
    } catch (err) {
      console.error('Erro na checagem de atualizações:', err);
      set({ isCheckingUpdate: false });
      return null;
    }
  },
}));
