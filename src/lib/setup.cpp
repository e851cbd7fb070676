/*
 * Builds the status-bar menu, brings the dock up at start and answers menu choices and close
 * requests. setup_app installs the menu first, then prepares the dock window and starts the
 * pointer watch and the hotkey listener. Menu choices arrive in on_tray_menu_event by item id and
 * share show_dock_window with later starts of the program. The dock's window configuration travels
 * with the menu callback, because a closed dock can only be made again from it.
 */
#include "lib/setup.hpp"

#include "config/config.hpp"
#include "hotkeys/hotkeys.hpp"
#include "lib/commands.hpp"
#include "lib/events.hpp"
#include "lib/windows.hpp"
#include "support/log.hpp"
#include "updater/updater.hpp"

namespace norvix {

shell::TrayConfig tray_config(const shell::AppDescription& description) {
  shell::TrayConfig tray;
  // The ids are what on_tray_menu_event compares against; an id without a branch there does
  // nothing.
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
    // Set together with the window's own state, since set_ignore_cursor_events skips a request
    // that equals this flag.
    IGNORE_CURSOR_STATE.store(true);
  }
}

}  // namespace

Status setup_app(shell::App& app, const shell::TrayConfig& tray,
                 const std::optional<shell::WindowConfig>& main_config) {
  // The icon comes first because its failure is the only one returned: nothing else has been
  // started by then. The callback keeps its own copy of `main_config`, as it runs long after this
  // call.
  if (auto s =
          app.set_tray(tray, [&app, main_config](const std::string& id) { on_tray_menu_event(app, id, main_config); });
      !s)
    return s;

  prepare_dock_window(app);
  start_pointer_watch(app);

  start_global_hotkey_listener(app);
  return {};
}

bool show_dock_window(shell::App& app, const std::optional<shell::WindowConfig>& main_config) {
  auto main = app.get_window(kMainLabel);
  bool made = false;
  if (!main) {
    // Closed by the window manager: made again as at start.
    if (!main_config) return false;
    auto created = app.create_window(*main_config);
    if (!created) {
      log::warn("app_lib", "Não foi possível recriar a janela da Dock: " + created.error());
      return false;
    }
    // A new window has none of the start-up placement or click-through, so it is prepared before
    // it is shown.
    prepare_dock_window(app);
    main = *created;
    made = true;
  }
  (void)main->show();
  (void)main->unminimize();
  (void)main->set_focus();
  return made;
}

void on_tray_menu_event(shell::App& app, const std::string& id, const std::optional<shell::WindowConfig>& main_config) {
  if (id == "show") {
    auto main = app.get_window(kMainLabel);
    if (!main) {
      (void)show_dock_window(app, main_config);
      return;
    }
    auto visible = main->is_visible();
    // When visibility cannot be read there is no telling which way to toggle, so the window is
    // left alone.
    if (!visible) return;
    if (*visible) {
      (void)main->hide();
    } else {
      (void)main->show();
      (void)main->set_focus();
    }
  } else if (id == "quick-paste") {
    const json::Value quick_paste("quick-paste");
    // The dock is brought up before the event goes out, and `made` tells whether its page still
    // has to load.
    const bool made = show_dock_window(app, main_config);
    (void)app.emit(kGlobalHotkey.name, quick_paste);
    // A dock window made again here has no page yet: its quick paste opens once the page listens.
    if (made) (void)app.emit_to_when_listening(kMainLabel, kGlobalHotkey.name, quick_paste);
  } else if (id == "settings") {
    app.spawn([&app] { (void)open_settings_window(app); });
  } else if (id == "clipboard-library") {
    app.spawn([&app] { (void)open_clipboard_library_window(app); });
  } else if (id == "quit") {
    const AppConfig config = ConfigService::load();
    // Only an explicit false skips the pending update. It is applied before leave(), which ends
    // the program.
    if (config.auto_update_on_restart != false) (void)UpdaterService::apply_pending_update();
    leave(app, 0);
  }
}

void on_window_event(shell::App& /*app*/, shell::Window& window, shell::WindowEvent& event) {
  if (event.kind != shell::WindowEvent::Kind::CloseRequested) return;
  if (window.label() != kSettingsLabel && window.label() != kClipboardLibraryLabel) return;
  // The hook is called only when the event carries one. Hiding keeps the window and its page, so
  // the next opening finds it by label.
  if (event.prevent_close) event.prevent_close();
  (void)window.hide();
}

}  // namespace norvix
