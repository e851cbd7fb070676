#include "hotkeys/hotkeys.hpp"

#include "clipboard/clipboard.hpp"
#include "lib/windows.hpp"

namespace norvix {

void start_global_hotkey_listener(shell::App& app) {
  // On a worker: with screenshots the file is a hundred megabytes, which held back the windows.
  // The two pages that show the library ask for it as soon as they start: this load answers them.
  app.spawn([] { ClipboardService::prepare_load_reply({kMainLabel, kClipboardLibraryLabel}); });
}

}  // namespace norvix
