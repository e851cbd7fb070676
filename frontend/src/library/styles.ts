// Class lists the library window's regions share.
const focusRing = 'focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400';

export const button = `inline-flex items-center justify-center gap-1.5 rounded-lg px-3 py-1.5 text-xs font-semibold transition-colors disabled:opacity-50 ${focusRing}`;
export const iconButton = `inline-flex items-center justify-center rounded-md p-1 text-white/50 hover:bg-white/10 hover:text-white ${focusRing}`;
export const field = `w-full rounded-lg border border-white/10 bg-black/40 px-3 py-2 text-sm text-white placeholder:text-white/30 select-text ${focusRing}`;
export const label = 'flex items-center gap-1.5 text-xs font-semibold text-white/60';
export { focusRing };
