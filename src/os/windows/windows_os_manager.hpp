#pragma once
// The platform's desktop manager. It talks to System Events through osascript and keeps no
// state, so one value serves every caller.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/os_manager.hpp"
#include "support/result.hpp"

namespace norvix {

class WindowsOSManager : public OSManager {
 public:
  static constexpr std::string_view kLogTarget = "app_lib::os::windows";

  // The running foreground applications (none is an empty list), or the three sample entries when
  // the list script cannot start or fails.
  std::vector<WindowInfo> list_open_windows() const override;
  // Brings the process to the front; ids of 0 or below only log. Never fails.
  Status focus_window(int64_t pid) const;
  // Presses the close button of the process's front window; ids of 0 or below only log.
  Status close_window(int64_t pid) const;
  // The file the user chose, or nothing when the chooser was cancelled.
  Result<std::optional<std::string>> select_file() const;
  // Writes or removes the start-at-login property list, then the desktop's autostart entry.
  Status set_autostart(bool enable) const;

  // The app-bar commands only leave a record on this platform.
  void register_app_bar() const;
  void unregister_app_bar() const;

  static std::vector<WindowInfo> sample_windows();
  // Reads the list script's output: "<pid>|<name>" per line; unreadable lines are skipped.
  static std::vector<WindowInfo> parse_window_list(std::string_view output);
  // The start-at-login property list for this executable path.
  static std::string autostart_plist(std::string_view executable_path);
  // ~/Library/LaunchAgents/com.norvix.dock.plist for the given home folder.
  static std::filesystem::path autostart_plist_path(const std::filesystem::path& home);
  // The desktop's autostart entry (a Desktop Entry file) starting this executable path.
  static std::string autostart_desktop_entry(std::string_view executable_path);
  // $XDG_CONFIG_HOME/autostart/com.norvix.dock.desktop, with ~/.config when the variable is unset,
  // empty or relative.
  static std::filesystem::path autostart_desktop_entry_path(const std::filesystem::path& home);
};

}  // namespace norvix
