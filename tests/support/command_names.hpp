#pragma once
// The program's command names, written out independently of the dispatcher's own table; the
// array's size is the count that docs/commands.md says where else to change.
#include <array>
#include <string_view>

namespace norvix::testing {

inline constexpr std::array<std::string_view, 37> kAllCommands = {
    "load_config",
    "save_config",
    "get_workspaces",
    "load_clipboard_library",
    "save_clipboard_library",
    "paste_into_active_app",
    "copy_image_file_to_clipboard",
    "save_clipboard_image_for_wsl",
    "extract_image_ocr",
    "get_system_metrics",
    "get_media_track",
    "send_media_command",
    "get_ai_quotas",
    "get_github_contributions",
    "list_open_windows",
    "focus_window",
    "close_window",
    "select_file",
    "set_autostart",
    "launch_app",
    "extract_icon",
    "check_fullscreen_app",
    "check_for_updates",
    "download_update_silent",
    "install_update",
    "restart_and_update",
    "position_dock_window",
    "list_monitors",
    "get_cursor_in_window",
    "set_ignore_cursor_events",
    "start_drag_window",
    "open_settings_window",
    "close_settings_window",
    "open_clipboard_library_window",
    "close_clipboard_library_window",
    "register_app_bar",
    "unregister_app_bar",
};

}  // namespace norvix::testing
