import { useState } from 'react';
// Stand-ins for the views the dock window hosts, so that a test sees their open state.
// An overlay that shows only whether it is open, with a button that closes it.
function overlay(label: string, closeText: string) {
  return function Overlay({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
    return isOpen ? (
      <div role="dialog" aria-label={label}>
        <button type="button" onClick={onClose}>
          {closeText}
        </button>
      </div>
    ) : null;
  };
}

export const CommandPalette = overlay('Paleta de comandos', 'fechar paleta');
export const QuickPaste = overlay('Colar rápido', 'fechar colar');
/** The settings overlay with a field of its own state, to show whether closing unmounted it. */
export function SettingsPanel({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  const [typed, setTyped] = useState('');
  return isOpen ? (
    <div role="dialog" aria-label="Ajustes">
      <input aria-label="campo dos ajustes" value={typed} onChange={(e) => setTyped(e.target.value)} />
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
