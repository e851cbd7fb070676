// Stacking order of the dock page, bottom to top. Overlays hosted by the dock window use these
// so that the context menu lies above the palette and the settings overlay, below quick paste.
export const Z_BAR = 10;
export const Z_HOT_STRIP = 20;
export const Z_PALETTE = 40;
export const Z_SETTINGS_OVERLAY = 40;
export const Z_CONTEXT_MENU = 60;
export const Z_QUICK_PASTE = 70;
