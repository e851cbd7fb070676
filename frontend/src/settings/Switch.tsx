interface SwitchProps {
  checked: boolean;
  label: string;
  /** Track colour when on. */
  onColor: string;
  onChange: () => void;
}

/** A 36 × 20 px track with a 14 px knob, at the right when on. */
export function Switch({ checked, label, onColor, onChange }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      onClick={onChange}
      className="relative h-5 w-9 shrink-0 rounded-full transition-colors focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70 disabled:opacity-50"
      style={{ backgroundColor: checked ? onColor : 'rgba(255,255,255,0.2)' }}
    >
      <span
        className="absolute top-[3px] h-3.5 w-3.5 rounded-full bg-white transition-all"
        style={{ left: checked ? 19 : 3 }}
      />
    </button>
  );
}
