#include "hotkeys/hotkeys.hpp"

#include "clipboard/clipboard.hpp"

namespace norvix {

void start_global_hotkey_listener(shell::App& app) {
  // On a worker: with screenshots the file is a hundred megabytes, which held back the windows.
  app.spawn([] { (void)ClipboardService::load(); });
}

}  // namespace norvix
