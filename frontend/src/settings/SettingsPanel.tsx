import { Keyboard, Layers, PanelsTopLeft, Palette, RefreshCw, ShieldCheck, SlidersVertical, X } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import { type KeyboardEvent, useCallback, useEffect, useRef, useState } from 'react';
import { errorText, nativeApi } from '../native/nativeApi';
import { subscribeNative } from '../native/nativeEvents';
import { useDockStore } from '../stores/dockStore';
import { useUpdateStore } from '../stores/updateStore';
import { AppearanceTab } from './AppearanceTab';
import { SecurityTab } from './SecurityTab';
import { ShortcutsTab } from './ShortcutsTab';
import { UpdatesTab } from './UpdatesTab';
import { useMonitors } from './useMonitors';
import { useShortcutRecorder } from './useShortcutRecorder';
import { useWidgetInputs } from './useWidgetInputs';
import { WidgetsTab } from './WidgetsTab';
import { WorkspacesTab } from './WorkspacesTab';
import { LAYER } from '../rules/layers';
import { namedKey } from '../rules/keyIdentity';
import { tabKeyTarget } from '../rules/tabKeys';

export interface SettingsPanelProps {
  isOpen: boolean;
  onClose: () => void;
  /** In the settings window the panel fills it; in the dock page it is an overlay. */
  isStandaloneWindow?: boolean;
}

export type SettingsTabId = 'appearance' | 'workspaces' | 'widgets' | 'shortcuts' | 'security' | 'updates';

const TABS: ReadonlyArray<{ id: SettingsTabId; label: string; Icon: LucideIcon; color: string }> = [
  { id: 'appearance', label: 'Aparência', Icon: Palette, color: 'text-pink-400' },
  { id: 'workspaces', label: 'Ambientes', Icon: Layers, color: 'text-blue-400' },
  { id: 'widgets', label: 'Widgets', Icon: PanelsTopLeft, color: 'text-amber-400' },
  { id: 'shortcuts', label: 'Atalhos', Icon: Keyboard, color: 'text-purple-400' },
  { id: 'security', label: 'Segurança', Icon: ShieldCheck, color: 'text-emerald-400' },
  { id: 'updates', label: 'Atualizações', Icon: RefreshCw, color: 'text-cyan-400' },
];

const CHECK_FAILED = 'Não foi possível verificar atualizações no momento.';
const INSTALL_FAILED = 'Falha ao baixar/iniciar o instalador.';

export function SettingsPanel({ isOpen, onClose, isStandaloneWindow = false }: SettingsPanelProps) {
  // Until the first load has answered, a save would send the store's empty defaults.
  const isLoading = useDockStore((s) => s.isLoading);
  const hasUpdate = useUpdateStore((s) => s.updateInfo?.has_update === true);
  const [activeTab, setActiveTab] = useState<SettingsTabId>('appearance');
  const recorder = useShortcutRecorder();
  const { disarm } = recorder;
  const displays = useMonitors(isOpen);
  const { readAgain } = displays;
  const inputs = useWidgetInputs();
  const [autostartError, setAutostartError] = useState<string | null>(null);
  const [isInstalling, setIsInstalling] = useState(false);
  const [updateError, setUpdateError] = useState<string | null>(null);
  const tabList = useRef<HTMLElement>(null);

  // The selected tab is the tab list's one stop: the window opens with the focus there.
  const focusSelectedTab = useCallback(() => {
    tabList.current?.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]')?.focus();
  }, []);

  useEffect(() => {
    if (isOpen) focusSelectedTab();
  }, [isOpen, focusSelectedTab]);

  // An armed row must not take the next key typed after the panel went away.
  useEffect(() => {
    if (!isOpen) disarm();
  }, [isOpen, disarm]);

  useEffect(() => {
    const onVisibility = () => {
      if (document.hidden) disarm();
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => document.removeEventListener('visibilitychange', onVisibility);
  }, [disarm]);

  // The settings window shown again: the dock may sit on another display by now.
  useEffect(() => {
    if (!isStandaloneWindow) return;
    return subscribeNative({
      'settings-opened': () => {
        disarm();
        readAgain();
        focusSelectedTab();
      },
    });
  }, [isStandaloneWindow, disarm, readAgain, focusSelectedTab]);

  if (!isOpen) return null;

  const close = () => {
    disarm();
    onClose();
  };

  const showTab = (id: SettingsTabId) => {
    disarm();
    setActiveTab(id);
  };

  // The arrows (either pair), Home and End select a tab and take the focus with them.
  const onTabListKey = (e: KeyboardEvent<HTMLElement>) => {
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const at = TABS.findIndex((t) => t.id === activeTab);
    const next = tabKeyTarget(namedKey(e), at, TABS.length);
    if (next === null) return;
    e.preventDefault();
    showTab(TABS[next].id);
    document.getElementById(`settings-tab-${TABS[next].id}`)?.focus();
  };

  const toggleAutostart = () => {
    setAutostartError(null);
    useDockStore
      .getState()
      .toggleAutostart()
      .catch((err: unknown) => setAutostartError(errorText(err) || 'Falha ao definir autostart'));
  };

  const checkUpdates = async () => {
    setUpdateError(null);
    const info = await useUpdateStore.getState().checkForUpdates();
    if (!info) setUpdateError(CHECK_FAILED);
  };

  const install = async (downloadUrl: string) => {
    setIsInstalling(true);
    setUpdateError(null);
    try {
      // On success the installer is open; the button stays busy while the panel lives.
      await nativeApi.installUpdate(downloadUrl);
    } catch (err) {
      setUpdateError(errorText(err) || INSTALL_FAILED);
      setIsInstalling(false);
    }
  };

  const panel = (
    <div
      role={isStandaloneWindow ? undefined : 'dialog'}
      aria-modal={isStandaloneWindow ? undefined : true}
      aria-labelledby="settings-title"
      className={`flex flex-col overflow-hidden text-white ${
        isStandaloneWindow
          ? 'h-full w-full bg-[#171717]'
          : 'h-full max-h-[600px] w-full max-w-[896px] rounded-2xl border border-white/20 bg-[#171717] shadow-2xl'
      }`}
    >
      <header className="flex items-center gap-3 border-b border-white/10 px-5 py-4">
        <span className="flex h-8 w-8 items-center justify-center rounded-lg bg-blue-500/20 text-blue-300">
          <SlidersVertical className="h-4 w-4" aria-hidden />
        </span>
        <div className="flex-1">
          <h2 id="settings-title" className="text-base font-semibold">
            Ajustes do Norvix Dock
          </h2>
          <p className="text-xs text-white/50">Personalize temas, ambientes e preferências</p>
        </div>
        <button
          type="button"
          aria-label="Fechar"
          title="Fechar"
          onClick={close}
          className="flex h-8 w-8 items-center justify-center rounded-full bg-white/5 text-white/70 hover:bg-white/15 hover:text-white focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70"
        >
          <X className="h-4 w-4" aria-hidden />
        </button>
      </header>

      <div className="flex min-h-0 flex-1">
        <nav
          ref={tabList}
          role="tablist"
          aria-orientation="vertical"
          onKeyDown={onTabListKey}
          className="w-48 shrink-0 space-y-1 border-r border-white/10 p-3"
        >
          {TABS.map(({ id, label, Icon, color }) => (
            <button
              key={id}
              type="button"
              role="tab"
              id={`settings-tab-${id}`}
              aria-selected={activeTab === id}
              aria-controls="settings-tabpanel"
              tabIndex={activeTab === id ? 0 : -1}
              onClick={() => showTab(id)}
              className={`flex w-full items-center gap-2.5 rounded-lg px-3 py-2 text-left text-sm focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70 ${
                activeTab === id ? 'bg-white/10 text-white' : 'text-white/60 hover:bg-white/5 hover:text-white'
              }`}
            >
              <Icon className={`h-4 w-4 ${color}`} aria-hidden />
              <span className="flex-1">{label}</span>
              {id === 'updates' && hasUpdate && (
                <span className="h-2 w-2 animate-pulse rounded-full bg-cyan-400" aria-hidden />
              )}
            </button>
          ))}
        </nav>

        <div
          id="settings-tabpanel"
          role="tabpanel"
          aria-labelledby={`settings-tab-${activeTab}`}
          // The next stop after the tab list, also for a tab without controls (and a panel that scrolls).
          tabIndex={0}
          className="min-w-0 flex-1 overflow-y-auto p-6 focus:outline-none focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-white/70"
        >
          <fieldset disabled={isLoading} aria-busy={isLoading} className="m-0 min-w-0 border-0 p-0">
            {activeTab === 'appearance' && (
              <AppearanceTab
                monitors={displays.monitors}
                selectedMonitorIndex={displays.selectedMonitorIndex}
                onSelectMonitor={displays.setSelectedMonitorIndex}
                autostartError={autostartError}
                onToggleAutostart={toggleAutostart}
              />
            )}
            {activeTab === 'workspaces' && <WorkspacesTab />}
            {activeTab === 'widgets' && <WidgetsTab inputs={inputs} />}
            {activeTab === 'shortcuts' && (
              <ShortcutsTab
                recordingKey={recorder.recordingKey}
                showSavedNotice={recorder.showSavedNotice}
                onToggleRow={recorder.toggle}
                onReset={() => {
                  useDockStore.getState().resetShortcuts();
                  disarm();
                  recorder.confirm();
                }}
              />
            )}
            {activeTab === 'security' && <SecurityTab />}
            {activeTab === 'updates' && (
              <UpdatesTab
                isInstalling={isInstalling}
                updateError={updateError}
                onCheck={() => void checkUpdates()}
                onInstall={(url) => void install(url)}
              />
            )}
          </fieldset>
        </div>
      </div>
    </div>
  );

  if (isStandaloneWindow) return panel;
  // A press on the dimmed layer does nothing: only the close button closes the overlay.
  return (
    <div
      className="fixed inset-0 flex items-center justify-center bg-[#0a0a0a]/80 p-6 backdrop-blur-md"
      style={{ zIndex: LAYER.overlay }}
    >
      {panel}
    </div>
  );
}
