#include "hotkeys/hotkeys.hpp"

#include "clipboard/clipboard.hpp"

namespace norvix {

void start_global_hotkey_listener(shell::App& /*app*/) {
  (void)ClipboardService::load();
}

}  // namespace norvix
