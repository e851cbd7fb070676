import { Check, Monitor } from 'lucide-react';
import { nativeApi } from '../native/nativeApi';
import { ICON_SIZE_MAX, ICON_SIZE_MIN } from '../rules/dockLayout';
import { useDockStore } from '../stores/dockStore';
import type { BarPosition, MonitorInfo } from '../types';
import { choiceClass, SettingsSection } from './SettingsSection';
import { Switch } from './Switch';

export const THEMES = [
  {
    id: 'glass',
    name: 'Vidro Translúcido (Glassmorphism)',
    desc: 'Desfoque profundo e borda suave estilo Windows 11 Acrylic',
  },
  { id: 'dark', name: 'Escuro Fosco (OLED Dark)', desc: 'Preto puro com bordas sutis e alto contraste' },
  { id: 'neon', name: 'Cyber Neon', desc: 'Bordas luminosas com brilho vibrante e gradientes' },
] as const;

export const ICON_SIZE_PRESETS = [
  { label: 'Mini', size: 24 },
  { label: 'Pequeno', size: 36 },
  { label: 'Médio', size: 48 },
  { label: 'Grande', size: 56 },
] as const;

const POSITIONS = [
  { id: 'bottom', label: 'Inferior (Padrão)' },
  { id: 'top', label: 'Superior' },
] as const;

export interface AppearanceTabProps {
  monitors: MonitorInfo[];
  selectedMonitorIndex: number;
  onSelectMonitor: (index: number) => void;
  autostartError: string | null;
  onToggleAutostart: () => void;
}

export function AppearanceTab({
  monitors,
  selectedMonitorIndex,
  onSelectMonitor,
  autostartError,
  onToggleAutostart,
}: AppearanceTabProps) {
  const theme = useDockStore((s) => s.theme);
  const iconSize = useDockStore((s) => s.iconSize);
  const barPosition = useDockStore((s) => s.barPosition);
  const autoHide = useDockStore((s) => s.autoHide);
  const autostart = useDockStore((s) => s.autostart);
  const { setTheme, setIconSize, setBarPosition, toggleAutoHide } = useDockStore.getState();

  const placeBar = (position: BarPosition) => {
    setBarPosition(position);
    void nativeApi.positionDockWindow(position, selectedMonitorIndex);
  };

  const moveToMonitor = (index: number) => {
    onSelectMonitor(index);
    void nativeApi.positionDockWindow(barPosition, index);
  };

  return (
    <div className="space-y-7">
      <SettingsSection title="Tema Visual" hint="Escolha o acabamento visual da barra do Dock">
        <div className="grid grid-cols-3 gap-3">
          {THEMES.map((t) => (
            <button
              key={t.id}
              type="button"
              aria-pressed={theme === t.id}
              onClick={() => setTheme(t.id)}
              className={choiceClass(theme === t.id)}
            >
              <span className="flex items-start justify-between gap-2 text-sm font-medium">
                {t.name}
                {theme === t.id && <Check className="h-4 w-4 shrink-0 text-blue-300" aria-hidden />}
              </span>
              <span className="mt-1 block text-xs text-white/50">{t.desc}</span>
            </button>
          ))}
        </div>
      </SettingsSection>

      <SettingsSection
        title="Tamanho dos Ícones & Altura do Dock"
        hint="Ajuste a escala da barra, ícones e widgets"
        badge={
          <span className="rounded-md bg-white/10 px-1.5 py-0.5 text-[11px] font-mono text-white/80">{iconSize}px</span>
        }
      >
        <div className="grid grid-cols-4 gap-2">
          {ICON_SIZE_PRESETS.map((p) => (
            <button
              key={p.size}
              type="button"
              aria-pressed={iconSize === p.size}
              onClick={() => setIconSize(p.size)}
              className={`${choiceClass(iconSize === p.size)} text-center text-xs`}
            >
              {p.label} ({p.size}px)
            </button>
          ))}
        </div>
        <div className="flex items-center gap-3 text-[11px] text-white/50">
          <span>20px</span>
          <input
            type="range"
            min={ICON_SIZE_MIN}
            max={ICON_SIZE_MAX}
            step={2}
            value={iconSize}
            aria-label="Tamanho dos Ícones"
            onChange={(e) => setIconSize(Number(e.target.value))}
            className="flex-1 accent-blue-500"
          />
          <span>64px</span>
        </div>
      </SettingsSection>

      <SettingsSection
        title="Posição na Tela"
        hint="Onde você prefere ancorar a barra (sempre acima da barra de tarefas do Windows)"
      >
        <div className="grid grid-cols-2 gap-3">
          {POSITIONS.map((p) => (
            <button
              key={p.id}
              type="button"
              aria-pressed={barPosition === p.id}
              onClick={() => placeBar(p.id)}
              className={`${choiceClass(barPosition === p.id)} text-center text-sm`}
            >
              {p.label}
            </button>
          ))}
        </div>
      </SettingsSection>

      {monitors.length > 0 && (
        <SettingsSection
          title="Monitor / Tela do Dock"
          hint="Mova o Dock para outro monitor com 1 clique ou arraste pela alça lateral na barra"
        >
          <div className="grid grid-cols-2 gap-3">
            {monitors.map((m) => (
              <button
                key={m.index}
                type="button"
                aria-pressed={m.index === selectedMonitorIndex}
                onClick={() => moveToMonitor(m.index)}
                className={`${choiceClass(m.index === selectedMonitorIndex)} flex items-center gap-3`}
              >
                <Monitor className="h-5 w-5 shrink-0 text-white/70" aria-hidden />
                <span>
                  <span className="block text-sm font-medium">{m.name}</span>
                  <span className="block text-xs text-white/50">
                    {m.width}x{m.height}
                  </span>
                </span>
              </button>
            ))}
          </div>
        </SettingsSection>
      )}

      <div className="space-y-3">
        <SwitchRow
          title="Ocultar Automaticamente (Auto-Hide)"
          hint="Recolhe a barra e reaparece ao encostar na borda"
          checked={autoHide}
          onColor="#3b82f6"
          onChange={toggleAutoHide}
        />
        <SwitchRow
          title="Iniciar com o Windows"
          hint="Inicia automaticamente junto com o sistema operacional"
          checked={autostart}
          onColor="#10b981"
          onChange={onToggleAutostart}
        />
        {autostartError && (
          <p role="alert" className="text-xs text-rose-400">
            {autostartError}
          </p>
        )}
      </div>
    </div>
  );
}

function SwitchRow(props: { title: string; hint: string; checked: boolean; onColor: string; onChange: () => void }) {
  return (
    <div className="flex items-center justify-between gap-4 rounded-xl border border-white/10 bg-white/5 p-3">
      <div>
        <p className="text-sm font-medium text-white">{props.title}</p>
        <p className="text-xs text-white/50">{props.hint}</p>
      </div>
      <Switch checked={props.checked} label={props.title} onColor={props.onColor} onChange={props.onChange} />
    </div>
  );
}
