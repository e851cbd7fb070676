import type { ReactNode } from 'react';

/** A titled block of a tab: heading, hint, then its controls. */
export function SettingsSection({
  title,
  hint,
  badge,
  children,
}: {
  title: string;
  hint: string;
  badge?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <section className="space-y-3">
      <div>
        <h3 className="flex items-center gap-2 text-sm font-semibold text-white">
          {title}
          {badge}
        </h3>
        <p className="text-xs text-white/50">{hint}</p>
      </div>
      {children}
    </section>
  );
}

/** Highlight of the chosen entry of a group of buttons. */
export function choiceClass(selected: boolean): string {
  return `rounded-xl border p-3 text-left transition-colors focus:outline-none focus-visible:ring-2 focus-visible:ring-white/70 disabled:opacity-50 ${
    selected
      ? 'border-blue-400/70 bg-blue-500/15 text-white'
      : 'border-white/10 bg-white/5 text-white/80 hover:bg-white/10'
  }`;
}
