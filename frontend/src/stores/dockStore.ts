// The page's main store: the saved settings, the workspace edits and the window actions. The
// polled readings and the updater have stores of their own (readingsStore, updateStore).
import { create } from 'zustand';
import { nativeApi } from '../native/nativeApi';
import { useReadingsStore } from './readingsStore';
import { latestOnly } from '../rules/latest';
import { asList } from '../rules/lists';
import { wholeMinutes } from '../rules/minutes';
import { barPositionOf, readWorkspace, themeOf } from '../rules/names';
import { DEFAULT_GITHUB_USERNAME, DEFAULT_SHORTCUTS } from '../rules/settings';
import type {
  AsSent,
  BarPosition,
  DockWidget,
  PinnedApp,
  SavedConfig,
  ShortcutConfig,
  Theme,
  Unrecognised,
  WidgetType,
  Workspace,
} from '../types';

export interface DockState {
  workspaces: Workspace[];
  activeWorkspaceId: string;
  isLoading: boolean;
  /** An unknown theme or position read from the file stays until the user picks one. */
  theme: Theme | Unrecognised;
  barPosition: BarPosition | Unrecognised;
  autoHide: boolean;
  iconSize: number;
  autostart: boolean;
  githubUsername: string;
  weatherCity: string;
  pomodoroMinutes: number;
  shortcuts: ShortcutConfig;

  /** Loads the settings; `keepActiveId` stays active when the reloaded list still holds it. */
  fetchWorkspaces: (keepActiveId?: string) => Promise<void>;
  setActiveWorkspace: (id: string) => void;
  launchApp: (execPath: string) => Promise<void>;
  setTheme: (theme: Theme) => void;
  setBarPosition: (position: BarPosition) => void;
  setIconSize: (size: number) => void;
  toggleAutoHide: () => void;
  /** Rejects with the native refusal; the switch and the record then stay as they were. */
  toggleAutostart: () => Promise<void>;
  setGithubUsername: (username: string) => void;
  setWeatherCity: (city: string) => void;
  setPomodoroMinutes: (minutes: number) => void;
  setShortcuts: (shortcuts: ShortcutConfig) => void;
  resetShortcuts: () => void;
  addAppToWorkspace: (app: { name: string; exec_path: string; icon_name?: string }) => void;
  removeAppFromWorkspace: (appId: string) => void;
  toggleWidget: (widgetType: WidgetType, title: string) => void;
  togglePinApp: (appId: string) => void;
  reorderApps: (from: number, to: number) => void;
  focusWindow: (id: number) => Promise<void>;
  closeWindow: (id: number) => Promise<void>;
}

const WIDE_WIDGETS: ReadonlySet<WidgetType> = new Set<WidgetType>(['github', 'weather', 'media-player']);

/** The settings record the page sends: ten keys in a fixed order, then the patch. */
export function toSavedConfig(state: DockState, patch: Partial<SavedConfig> = {}): SavedConfig {
  return {
    theme: state.theme,
    bar_position: state.barPosition,
    auto_hide: state.autoHide,
    icon_size: state.iconSize,
    autostart: state.autostart,
    github_username: state.githubUsername,
    weather_city: state.weatherCity,
    pomodoro_minutes: state.pomodoroMinutes,
    shortcuts: state.shortcuts,
    workspaces: state.workspaces,
    ...patch,
  };
}

/** The workspace a load makes active: the kept one when still listed, else the first. */
function activeAfterLoad(workspaces: Workspace[], keep: string | undefined): string {
  if (keep !== undefined && workspaces.some((ws) => ws.id === keep)) return keep;
  return workspaces[0]?.id ?? 'work';
}

export const useDockStore = create<DockState>()((set, get) => {
  // A settings load is applied only when no later load or edit started after it.
  const loads = latestOnly();

  /** Saves the whole settings record without waiting; the layer logs failures. */
  const save = (patch: Partial<SavedConfig>) => {
    loads.next();
    void nativeApi.saveConfig(toSavedConfig(get(), patch));
  };

  /** Replaces the active workspace by `edit(workspace)`; the list stays when none matches. */
  const editActiveWorkspace = (edit: (ws: Workspace) => Workspace) => {
    const { workspaces, activeWorkspaceId } = get();
    const index = workspaces.findIndex((ws) => ws.id === activeWorkspaceId);
    if (index >= 0) {
      const next = workspaces.slice();
      next[index] = edit(workspaces[index]);
      set({ workspaces: next });
    }
    save({ workspaces: get().workspaces });
  };

  return {
    workspaces: [],
    activeWorkspaceId: 'work',
    isLoading: true,
    theme: 'glass',
    barPosition: 'bottom',
    autoHide: false,
    iconSize: 48,
    autostart: false,
    githubUsername: DEFAULT_GITHUB_USERNAME,
    weatherCity: 'São Paulo',
    pomodoroMinutes: 25,
    shortcuts: { ...DEFAULT_SHORTCUTS },

    fetchWorkspaces: async (keepActiveId) => {
      const ticket = loads.next();
      try {
        const config = await nativeApi.loadConfig();
        const fromNative = await nativeApi.getWorkspaces();
        if (!loads.isCurrent(ticket)) return;
        const workspaces = (
          Array.isArray(config.workspaces) && config.workspaces.length > 0
            ? config.workspaces
            : asList<AsSent<Workspace>>(fromNative)
        ).map(readWorkspace);
        set({
          workspaces,
          theme: config.theme ? themeOf(config.theme) : 'glass',
          barPosition: config.bar_position ? barPositionOf(config.bar_position) : 'bottom',
          autoHide: Boolean(config.auto_hide),
          iconSize: config.icon_size || 48,
          autostart: Boolean(config.autostart),
          githubUsername: config.github_username || DEFAULT_GITHUB_USERNAME,
          weatherCity: config.weather_city || 'São Paulo',
          pomodoroMinutes: config.pomodoro_minutes || 25,
          shortcuts: { ...DEFAULT_SHORTCUTS, ...(config.shortcuts ?? {}) } as ShortcutConfig,
          // One write, so a kept workspace never shows the first one for a frame.
          activeWorkspaceId: activeAfterLoad(workspaces, keepActiveId),
          isLoading: false,
        });
      } catch (err) {
        console.error('Erro ao carregar configurações:', err);
        let workspaces: Workspace[] = [];
        try {
          workspaces = asList<AsSent<Workspace>>(await nativeApi.getWorkspaces()).map(readWorkspace);
        } catch (inner) {
          console.error('Erro ao carregar configurações:', inner);
        }
        if (!loads.isCurrent(ticket)) return;
        // Loading must end even when both answers are unusable.
        set({ workspaces, activeWorkspaceId: activeAfterLoad(workspaces, keepActiveId), isLoading: false });
      }
    },

    setActiveWorkspace: (id) => set({ activeWorkspaceId: id }),

    launchApp: async (execPath) => {
      try {
        await nativeApi.launchApp(execPath);
      } catch (err) {
        console.error('Erro ao abrir app:', err);
      }
    },

    setTheme: (theme) => {
      set({ theme });
      save({ theme });
    },

    setBarPosition: (position) => {
      set({ barPosition: position });
      save({ bar_position: position });
      void nativeApi.positionDockWindow(position);
    },

    setIconSize: (size) => {
      // A range control hands over text; the record holds a number.
      const iconSize = Math.round(Number(size));
      if (!Number.isFinite(iconSize) || iconSize < 0) return;
      set({ iconSize });
      save({ icon_size: iconSize });
    },

    toggleAutoHide: () => {
      const autoHide = !get().autoHide;
      set({ autoHide });
      save({ auto_hide: autoHide });
    },

    toggleAutostart: async () => {
      const autostart = !get().autostart;
      // A refusal leaves the switch and the saved record as they were; the caller shows why.
      await nativeApi.setAutostart(autostart);
      set({ autostart });
      save({ autostart });
    },

    setGithubUsername: (username) => {
      set({ githubUsername: username });
      save({ github_username: username });
    },

    setWeatherCity: (city) => {
      set({ weatherCity: city });
      save({ weather_city: city });
    },

    setPomodoroMinutes: (minutes) => {
      // The native save refuses anything but a whole count, and would then refuse every later save.
      const pomodoroMinutes = wholeMinutes(minutes);
      set({ pomodoroMinutes });
      save({ pomodoro_minutes: pomodoroMinutes });
    },

    setShortcuts: (shortcuts) => {
      set({ shortcuts });
      save({ shortcuts });
    },

    resetShortcuts: () => {
      const shortcuts = { ...DEFAULT_SHORTCUTS };
      set({ shortcuts });
      save({ shortcuts });
    },

    addAppToWorkspace: ({ name, exec_path, icon_name }) => {
      const app: PinnedApp = {
        id: `app-${Date.now()}`,
        name,
        exec_path,
        icon_name: icon_name || 'Layers',
        is_running: false,
      };
      editActiveWorkspace((ws) => ({ ...ws, pinned_apps: [...ws.pinned_apps, app] }));
    },

    removeAppFromWorkspace: (appId) => {
      editActiveWorkspace((ws) => ({ ...ws, pinned_apps: ws.pinned_apps.filter((a) => a.id !== appId) }));
    },

    toggleWidget: (widgetType, title) => {
      editActiveWorkspace((ws) => {
        if (ws.widgets.some((w) => w.widget_type === widgetType)) {
          return { ...ws, widgets: ws.widgets.filter((w) => w.widget_type !== widgetType) };
        }
        const widget: DockWidget = {
          id: `widget-${widgetType}-${Date.now()}`,
          widget_type: widgetType,
          size: WIDE_WIDGETS.has(widgetType) ? 'wide' : 'tile',
          title,
        };
        return { ...ws, widgets: [...ws.widgets, widget] };
      });
    },

    togglePinApp: (appId) => {
      editActiveWorkspace((ws) => ({
        ...ws,
        pinned_apps: ws.pinned_apps.map((a) => (a.id === appId ? { ...a, is_running: !a.is_running } : a)),
      }));
    },

    reorderApps: (from, to) => {
      editActiveWorkspace((ws) => {
        const apps = ws.pinned_apps.slice();
        const [moved] = apps.splice(from, 1);
        if (moved) apps.splice(to, 0, moved);
        return { ...ws, pinned_apps: apps };
      });
    },

    focusWindow: async (id) => {
      try {
        await nativeApi.focusWindow(id);
      } catch (err) {
        console.error('Erro ao focar janela:', err);
      }
    },

    closeWindow: async (id) => {
      try {
        await nativeApi.closeWindow(id);
        await useReadingsStore.getState().fetchOpenWindows();
      } catch (err) {
        console.error('Erro ao fechar janela:', err);
      }
    },
  };
});
