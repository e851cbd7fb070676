// The status-bar icon: a StatusNotifier item through libayatana-appindicator, which falls back to
// an XEmbed icon by itself. A desktop without any tray host simply shows no icon.
#include <libayatana-appindicator/app-indicator.h>
#include <sys/stat.h>

#include "shell/gtk/internal.hpp"
#include "support/log.hpp"

namespace norvix::shell::gtk {

namespace {

// Serves twice: as the base name of the PNG that write_icon saves and as the name the indicator
// looks up, so the two must stay equal.
constexpr const char* kIconName = "norvix-dock-tray";

// The indicator takes icons by name, so the pixels go to a private file first.
std::string write_icon(const TrayConfig& config) {
  GdkPixbuf* pixbuf = pixbuf_from_rgba(config.icon_rgba, config.icon_width, config.icon_height);
  if (pixbuf == nullptr) return "";
  std::string dir = std::string(g_get_user_runtime_dir()) + "/norvix-dock";
  // Mode 0700 keeps a newly created directory to the current user.
  g_mkdir_with_parents(dir.c_str(), 0700);
  const std::string file = dir + "/" + kIconName + ".png";
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    log::warn("app_lib::shell", std::string("ícone da bandeja: ") + error->message);
    g_error_free(error);
    return "";
  }
  // The directory, not the file: set_tray passes it on as the icon theme path. An empty string
  // means that no icon was written.
  return dir;
}

}  // namespace

// Can be called again: the indicator is created once and kept, while the handler, icon, title and
// menu are replaced on the UI thread.
Status ShellApp::set_tray(const TrayConfig& config, std::function<void(const std::string& id)> on_item) {
  return run_on_ui([&]() -> Status {
    if (!tray_) tray_ = std::make_unique<Tray>();
    Tray& tray = *tray_;
    tray.on_item = std::move(on_item);

    GtkWidget* menu = gtk_menu_new();
    // Each id has its own heap allocation because the signal handlers keep raw pointers to the
    // strings; growing the vector moves the unique_ptrs but not the strings.
    std::vector<std::unique_ptr<std::string>> ids;
    for (const TrayItem& item : config.items) {
      GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
      ids.push_back(std::make_unique<std::string>(item.id));
      // The signal's single user-data pointer already carries the id, so the app travels on the
      // menu entry itself.
      g_object_set_data(G_OBJECT(entry), "norvix-app", this);
      g_signal_connect(entry, "activate", G_CALLBACK((+[](GtkMenuItem* entry, gpointer id) {
                         auto* app = static_cast<ShellApp*>(g_object_get_data(G_OBJECT(entry), "norvix-app"));
                         if (app->tray_ && app->tray_->on_item) app->tray_->on_item(*static_cast<std::string*>(id));
                       })),
                       ids.back().get());
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    }
    gtk_widget_show_all(menu);

    const std::string theme_dir = write_icon(config);
    // Without a written icon the item is still set up, with an empty icon name.
    const char* icon = theme_dir.empty() ? "" : kIconName;
    if (tray.indicator == nullptr) {
      tray.indicator =
          G_OBJECT(app_indicator_new(description_.identifier.c_str(), icon, APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
      if (tray.indicator == nullptr) return err("cannot create the status-bar icon");
    }
    AppIndicator* indicator = APP_INDICATOR(tray.indicator);
    if (!theme_dir.empty()) app_indicator_set_icon_theme_path(indicator, theme_dir.c_str());
    app_indicator_set_icon_full(indicator, icon, config.tooltip.c_str());
    // Tray hosts show the title as the icon's tooltip.
    app_indicator_set_title(indicator, config.tooltip.c_str());
    app_indicator_set_menu(indicator, GTK_MENU(menu));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    // The old menu goes only after the indicator has the new one, and before the assignment to
    // tray.ids frees the strings its handlers point to.
    if (tray.menu != nullptr) gtk_widget_destroy(tray.menu);
    tray.menu = menu;
    tray.ids = std::move(ids);
    return {};
  });
}

}  // namespace norvix::shell::gtk
