// Stand-ins for the views the dock window hosts, so that a test sees their open state.
import type { CommandPaletteProps } from '../../src/overlays/CommandPalette';
import type { QuickPasteProps } from '../../src/overlays/QuickPaste';
import type { SettingsPanelProps } from '../../src/settings/SettingsPanel';

export function CommandPalette({ isOpen, onClose }: CommandPaletteProps) {
  return isOpen ? (
    <div role="dialog" aria-label="Paleta de comandos">
      <button type="button" onClick={onClose}>
        fechar paleta
      </button>
    </div>
  ) : null;
}

export function QuickPaste({ isOpen, onClose }: QuickPasteProps) {
  return isOpen ? (
    <div role="dialog" aria-label="Colar rápido">
      <button type="button" onClick={onClose}>
        fechar colar
      </button>
    </div>
  ) : null;
}

export function SettingsPanel({ isOpen, onClose }: SettingsPanelProps) {
  return isOpen ? (
    <div role="dialog" aria-label="Ajustes">
      <button type="button" onClick={onClose}>
        fechar ajustes
      </button>
    </div>
  ) : null;
}

function Clock() {
  return <div data-testid="widget-clock">12:00</div>;
}

export function widgetFor(type: string) {
  return type === 'clock' ? Clock : null;
}
