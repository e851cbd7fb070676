// Class lists the library window's regions share.
const focusRing = 'focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400';

export const button = `inline-flex items-center justify-center gap-1.5 rounded-lg px-3 py-1.5 text-xs font-semibold transition-colors disabled:opacity-50 ${focusRing}`;
// The colour is separate so that a button of another colour does not carry two text colours
// (which one wins would depend on the stylesheet's order, not on the class list).
const iconButtonShape = `inline-flex items-center justify-center rounded-md p-1 hover:bg-white/10 ${focusRing}`;
export const iconButton = `${iconButtonShape} text-white/50 hover:text-white`;
export const amberIconButton = `${iconButtonShape} text-amber-400 hover:text-amber-300`;
export const field = `w-full rounded-lg border border-white/10 bg-black/40 px-3 py-2 text-sm text-white placeholder:text-white/30 select-text ${focusRing}`;
// WebKitGTK draws a native list box without its shadow, so the ring there is the outline.
export const selectField = `${field} focus-visible:outline-amber-400`;
export const label = 'flex items-center gap-1.5 text-xs font-semibold text-white/60';
export { focusRing };
