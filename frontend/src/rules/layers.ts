// Stacking levels of the pages, bottom to top: every layer takes its level from this table (as a
// style's zIndex), so that one list shows what stands above what.
export const LAYER = {
  /** An icon's name or window popover, above the neighbouring icons of the bar. */
  iconPopup: 10,
  /** The bar in the dock window. */
  bar: 10,
  /** The strip that brings a hidden bar back. */
  hotStrip: 20,
  /** The library window's snippet form. */
  libraryModal: 40,
  /** The command palette, the settings overlay and the library window's toast. */
  overlay: 50,
  /** A widget's popover and the clipboard popover, above the bar. */
  widgetPopover: 50,
  /** The bar's context menu. */
  contextMenu: 60,
  /** The clipboard popover's clip menu, above the popover. */
  clipMenu: 70,
  /** Quick paste, above everything else of the dock window. */
  quickPaste: 90,
} as const;
