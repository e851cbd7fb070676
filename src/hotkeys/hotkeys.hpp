#pragma once
#include "shell/shell.hpp"

namespace norvix {

// No system-wide hotkey exists on this platform: the page matches its accelerators itself.
// Loads the clipboard library once, on a worker, so that its file exists after the first start;
// the pages' first loads take that load's reply.
void start_global_hotkey_listener(shell::App& app);

}  // namespace norvix
