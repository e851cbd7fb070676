/*
 * Holds the application's settings as nested records, with a service that locates, loads and saves
 * them as config.json. AppConfig embeds ShortcutConfig and the workspaces, so reading or writing
 * one AppConfig covers the whole tree. The NORVIX_RECORD lists drive both directions, so a member
 * left off its list is still compared by == but never reaches the file.
 */
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "support/result.hpp"
#include "workspaces/workspaces.hpp"

namespace norvix {

// No member is optional: once a shortcuts object is present, one missing key fails the read of the
// entire config.
struct ShortcutConfig {
  std::string quick_paste;
  std::string clipboard_library;
  std::string command_palette;
  std::string settings;
  std::string toggle_dock;
  bool operator==(const ShortcutConfig&) const = default;

  static ShortcutConfig default_config();
};
NORVIX_RECORD(ShortcutConfig, quick_paste, clipboard_library, command_palette, settings, toggle_dock)

struct AppConfig {
  std::string theme;
  bool auto_hide = false;
  std::string bar_position;
  // Optional, so a file lacking this key still reads; a new plain member without a declared
  // default would make existing files fail.
  std::optional<uint32_t> icon_size;
  std::optional<bool> autostart;
  std::optional<std::string> github_username;
  std::optional<std::string> weather_city;
  std::optional<uint32_t> pomodoro_minutes;
  std::optional<bool> pause_in_fullscreen;
  std::optional<bool> auto_update_on_restart;
  std::optional<ShortcutConfig> shortcuts;
  std::vector<Workspace> workspaces;
  bool operator==(const AppConfig&) const = default;

  static AppConfig default_config();
};
NORVIX_RECORD(AppConfig, theme, auto_hide, bar_position, icon_size, autostart, github_username, weather_city,
              pomodoro_minutes, pause_in_fullscreen, auto_update_on_restart, shortcuts, workspaces)

struct ConfigService {
  // Path of config.json; creates the data folder on every call.
  static Result<std::filesystem::path> get_config_path();
  // Never fails: the stored record, or the defaults (a missing file is created with them).
  static AppConfig load();
  static Status save(const AppConfig& config);
};

}  // namespace norvix
