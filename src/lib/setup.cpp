#include "lib/setup.hpp"

#include "config/config.hpp"
#include "hotkeys/hotkeys.hpp"
#include "lib/events.hpp"
#include "lib/windows.hpp"
#include "support/log.hpp"
#include "updater/updater.hpp"

namespace norvix {

shell::TrayConfig tray_config(const shell::AppDescription& description) {
  shell::TrayConfig tray;
  tray.items = {
      {"show", "Exibir / Ocultar Dock"},
      {"quick-paste", "Quick Paste Anywhere (Ctrl+Alt+V)"},
      {"clipboard-library", "Biblioteca de Clipboard & OCR (Ctrl+Alt+L)"},
      {"settings", "Ajustes do Norvix Dock..."},
      {"quit", "Sair do Norvix Dock"},
  };
  tray.tooltip = "Norvix Dock";
  tray.icon_rgba = description.default_icon_rgba;
  tray.icon_width = description.default_icon_width;
  tray.icon_height = description.default_icon_height;
  return tray;
}

namespace {

// The dock window as start-up leaves it: placed at its edge, on every desktop, click-through.
void prepare_dock_window(shell::App& app) {
  const AppConfig config = ConfigService::load();
  (void)position_dock_window(app, config.bar_position, std::nullopt);

  if (auto main = app.get_window(kMainLabel)) {
    (void)main->set_visible_on_all_workspaces(true);
    (void)main->set_ignore_cursor_events(true);
    IGNORE_CURSOR_STATE.store(true);
  }
}

}  // namespace

Status setup_app(shell::App& app, const shell::TrayConfig& tray) {
  if (auto s = app.set_tray(tray, [&app](const std::string& id) { on_tray_menu_event(app, id); }); !s) return s;

  prepare_dock_window(app);
  start_pointer_watch(app);

  start_global_hotkey_listener(app);
  return {};
}

void show_dock_window(shell::App& app, const std::optional<shell::WindowConfig>& main_config) {
  auto main = app.get_window(kMainLabel);
  if (!main) {
    // Closed by the window manager: made again as at start.
    if (!main_config) return;
    auto created = app.create_window(*main_config);
    if (!created) {
      log::warn("app_lib", "Não foi possível recriar a janela da Dock: " + created.error());
      return;
    }
    prepare_dock_window(app);
    main = *created;
  }
  (void)main->show();
  (void)main->unminimize();
  (void)main->set_focus();
}

void on_tray_menu_event(shell::App& app, const std::string& id) {
  if (id == "show") {
    auto main = app.get_window(kMainLabel);
    if (!main) return;
    auto visible = main->is_visible();
    if (!visible) return;
    if (*visible) {
      (void)main->hide();
    } else {
      (void)main->show();
      (void)main->set_focus();
    }
  } else if (id == "quick-paste") {
    show_dock_window(app, std::nullopt);
    (void)app.emit(kGlobalHotkey.name, json::Value("quick-paste"));
  } else if (id == "settings") {
    app.spawn([&app] { (void)open_settings_window(app); });
  } else if (id == "clipboard-library") {
    app.spawn([&app] { (void)open_clipboard_library_window(app); });
  } else if (id == "quit") {
    const AppConfig config = ConfigService::load();
    if (config.auto_update_on_restart != false) (void)UpdaterService::apply_pending_update();
    app.exit(0);
  }
}

void on_window_event(shell::App& /*app*/, shell::Window& window, shell::WindowEvent& event) {
  if (event.kind != shell::WindowEvent::Kind::CloseRequested) return;
  if (window.label() != kSettingsLabel && window.label() != kClipboardLibraryLabel) return;
  if (event.prevent_close) event.prevent_close();
  (void)window.hide();
}

}  // namespace norvix
