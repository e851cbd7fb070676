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
export const SettingsPanel = overlay('Ajustes', 'fechar ajustes');

function Clock() {
  return <div data-testid="widget-clock">12:00</div>;
}

export function widgetFor(type: string) {
  return type === 'clock' ? Clock : null;
}
