#pragma once
// Start-up step, status-bar menu and window events.
#include <optional>
#include <string>

#include "shell/description.hpp"
#include "shell/shell.hpp"

namespace norvix {

// The five items of the status-bar menu, in order.
shell::TrayConfig tray_config(const shell::AppDescription& description);

// Runs once on the UI thread after the windows exist: status-bar icon, first placement of the
// dock, click-through, the pointer watch, the hotkey listener. Fails only when the status-bar icon
// cannot be made.
// `main_config` is the dock window as the description gives it, for the status-bar menu to make
// it again after the window manager closed it.
Status setup_app(shell::App& app, const shell::TrayConfig& tray,
                 const std::optional<shell::WindowConfig>& main_config = std::nullopt);

// Brings the dock window back for a later start of the program or the status-bar menu: shown and
// focused, or, when the window manager closed it, made again from `main_config` as at start.
// Answers whether it was made again.
bool show_dock_window(shell::App& app, const std::optional<shell::WindowConfig>& main_config);

// The status-bar menu. Quit first lets the library's saves asked before it finish and ends the
// child programs still running (wind_up, within kLibraryWritesAtExit).
void on_tray_menu_event(shell::App& app, const std::string& id,
                        const std::optional<shell::WindowConfig>& main_config = std::nullopt);

// A close request on an auxiliary window only hides it; everything else is the shell's.
void on_window_event(shell::App& app, shell::Window& window, shell::WindowEvent& event);

}  // namespace norvix
