/*
 * Keeps the application's settings as indented JSON in config.json inside the data folder, and
 * builds the defaults used in their place. Loading and saving both get the path from one method,
 * which first makes sure the folder exists. Loading hands the save method to the record loader as
 * its writer, so a load can itself write the file.
 */
#include "config/config.hpp"

#include "store/record_file.hpp"
#include "support/files.hpp"
#include "support/log.hpp"
#include "support/paths.hpp"
#include "support/settings.hpp"
#include "support/text.hpp"

namespace norvix {

namespace {
constexpr const char* kTarget = "app_lib::config";
}

ShortcutConfig ShortcutConfig::default_config() {
  // Filled by position: reordering the struct's fields would silently move these key combinations
  // to other actions.
  return {"Ctrl+Alt+V", "Ctrl+Alt+L", "Ctrl+Alt+P", "Ctrl+Alt+S", "Ctrl+Alt+Space"};
}

AppConfig AppConfig::default_config() {
  AppConfig c;
  c.theme = "glass";
  c.auto_hide = false;
  c.bar_position = "bottom";
  c.icon_size = 48;
  c.autostart = false;
  c.github_username = settings::get().default_github_username;
  c.weather_city = "São Paulo";
  c.pomodoro_minutes = 25;
  c.pause_in_fullscreen = true;
  c.auto_update_on_restart = true;
  c.shortcuts = ShortcutConfig::default_config();
  c.workspaces = Workspace::default_workspaces();
  return c;
}

Result<std::filesystem::path> ConfigService::get_config_path() {
  auto dir = paths::ensure_data_dir();
  if (!dir) return err("Falha ao criar diretório de configuração: " + dir.error());
  return *dir / "config.json";
}

AppConfig ConfigService::load() {
  auto path = get_config_path();
  // With no data folder the defaults are returned unsaved, and the path error is dropped.
  if (!path) return AppConfig::default_config();
  return files::load_record_file<AppConfig>(*path, &AppConfig::default_config, &ConfigService::save,
                                            {kTarget, "Configuração ilegível", "usando padrões"});
}

Status ConfigService::save(const AppConfig& config) {
  auto path = get_config_path();
  if (!path) return err(path.error());
  const std::string content = json::to_pretty(config);
  // Mode 0600 limits reading and writing to the file's owner.
  if (auto written = files::write_atomic(*path, content, 0600, files::Links::Follow); !written) {
    return err("Falha ao salvar arquivo de configuração: " + written.error());
  }
  return {};
}

}  // namespace norvix
