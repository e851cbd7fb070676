// Stacking order of the dock page, bottom to top: the bar 10, its hot strip 20, the palette and
// the settings overlay 50 (Tailwind's z-50), the context menu 60, quick paste 90 (z-[90]).
export const Z_BAR = 10;
export const Z_HOT_STRIP = 20;
export const Z_CONTEXT_MENU = 60;
