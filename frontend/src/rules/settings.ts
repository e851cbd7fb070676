import type { ShortcutConfig } from '../types';

// One value each for the whole system: the native build passes the same
// values to the page at build time.
export const UPDATE_PAGE_URL: string = __NORVIX_SETTINGS__.UPDATE_BASE_URL;
export const CONTRIBUTIONS_API_URL: string = __NORVIX_SETTINGS__.CONTRIBUTIONS_API_URL;
export const DEFAULT_GITHUB_USERNAME: string = __NORVIX_SETTINGS__.DEFAULT_GITHUB_USERNAME;
export const REPOSITORY_PAGE_URL: string = __NORVIX_SETTINGS__.REPOSITORY_PAGE_URL;
/** The build's version; the native core is built with the same value. */
export const APP_VERSION: string = __NORVIX_VERSION__;

export const DEFAULT_SHORTCUTS: Readonly<ShortcutConfig> = Object.freeze({
  quick_paste: 'Ctrl+Alt+V',
  clipboard_library: 'Ctrl+Alt+L',
  command_palette: 'Ctrl+Alt+P',
  settings: 'Ctrl+Alt+S',
  toggle_dock: 'Ctrl+Alt+Space',
});

export const CONFIG_STORAGE_KEY = 'norvix_dock_config';
export const CLIPBOARD_STORAGE_KEY = 'norvix_clipboard_library';

/** Public profile pages: this address, "/" and the user name. */
export const GITHUB_PROFILE_URL = 'https://github.com';
