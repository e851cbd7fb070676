#include "config/config.hpp"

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
  if (!path) return AppConfig::default_config();
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(*path, ec))) {
    AppConfig defaults = AppConfig::default_config();
    (void)save(defaults);
    return defaults;
  }
  std::string reason;
  if (auto bytes = files::read_all(*path); !bytes) {
    reason = bytes.error();
  } else if (!text::is_valid_utf8(*bytes)) {
    reason = "o arquivo não é texto UTF-8";
  } else if (auto config = json::from_text<AppConfig>(*bytes)) {
    return std::move(config).value();
  } else {
    reason = json::redact(config.error());
  }
  // Keep the user's file: the next save from the interface would otherwise replace it by defaults.
  if (auto moved = files::move_aside(*path)) {
    log::warn(kTarget, "Configuração ilegível (" + reason + "); arquivo preservado em " + moved->string() +
                           "; usando padrões");
  } else {
    log::warn(kTarget, "Configuração ilegível (" + reason + "); usando padrões");
  }
  return AppConfig::default_config();
}

Status ConfigService::save(const AppConfig& config) {
  auto path = get_config_path();
  if (!path) return err(path.error());
  const std::string content = json::to_pretty(config);
  if (auto written = files::write_atomic(*path, content, 0600); !written) {
    return err("Falha ao salvar arquivo de configuração: " + written.error());
  }
  return {};
}

}  // namespace norvix
