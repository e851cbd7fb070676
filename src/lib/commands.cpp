#include "lib/commands.hpp"

#include <string_view>
#include <unordered_map>

#include "ai_quota/ai_quota.hpp"
#include "clipboard/clipboard.hpp"
#include "config/config.hpp"
#include "lib/clipboard_commands.hpp"
#include "lib/contributions.hpp"
#include "lib/launch.hpp"
#include "lib/windows.hpp"
#include "media/media.hpp"
#include "updater/updater.hpp"

namespace norvix {

std::string missing_argument_message(std::string_view command, std::string_view key) {
  return "command `" + std::string(command) + "` is missing the required argument `" + std::string(key) + "`";
}

std::string invalid_argument_message(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid argument `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

namespace {

// One invocation on its way to its one reply.
struct Call {
  shell::App* app;
  AppState* state;
  shell::Invocation inv;

  void resolve(const json::Value& value) const {
    if (inv.responder) inv.responder->resolve(value);
  }
  void reject(const std::string& message) const {
    if (inv.responder) inv.responder->reject(message);
  }
  void reply(const Status& status) const {
    if (status)
      resolve(json::Value(nullptr));
    else
      reject(status.error());
  }
  template <class T>
  void reply(const Result<T>& result) const {
    if (result)
      resolve(json::to_value(*result));
    else
      reject(result.error());
  }

  // Reads one argument; on failure rejects the call and answers false, so the body never runs.
  template <class T>
  bool take(std::string_view key, T& out) const {
    const json::Value* value = nullptr;
    if (inv.args.is_object()) {
      auto it = inv.args.find(key);
      if (it != inv.args.end()) value = &*it;
    }
    if (value == nullptr) {
      if constexpr (json::IsOptional<T>::value) {
        out = std::nullopt;
        return true;
      } else {
        reject(missing_argument_message(inv.command, key));
        return false;
      }
    }
    auto read = json::from_value<T>(*value);
    if (!read) {
      reject(invalid_argument_message(inv.command, key, read.error()));
      return false;
    }
    out = std::move(*read);
    return true;
  }
};

using Handler = void (*)(Call&);

// ---------------------------------------------------------------- synchronous

void load_config(Call& c) {
  c.resolve(json::to_value(ConfigService::load()));
}

void save_config(Call& c) {
  AppConfig config;
  if (!c.take("config", config)) return;
  const Status saved = ConfigService::save(config);
  // Every window hears of the attempt, the sender included, even when writing failed.
  (void)c.app->emit("config-updated", json::to_value(config));
  c.reply(saved);
}

void get_workspaces(Call& c) {
  c.resolve(json::to_value(ConfigService::load().workspaces));
}

// The library travels as text written straight from the records: with screenshots it is a
// hundred megabytes, which a tree would copy and escape once more.
void load_clipboard_library(Call& c) {
  if (c.inv.responder) c.inv.responder->resolve_json(json::to_compact(ClipboardService::load()));
}

void save_clipboard_library(Call& c) {
  ClipboardLibraryData data;
  if (!c.take("data", data)) return;
  const Status saved = ClipboardService::save(data);
  (void)c.app->emit_json("clipboard-library-updated", json::to_compact(data));
  c.reply(saved);
}

void paste_into_active_app(Call& c) {
  std::string text;
  if (!c.take("text", text)) return;
  // The user chose the text inside the dock, which holds the keyboard focus now: the keystroke
  // must reach the application they worked in before. Give the focus back while the library
  // window may still hold it; hidden first, the focus would fall to no window at all.
  if (!text.empty()) (void)c.app->restore_previous_focus();
  if (auto library = c.app->get_window(kClipboardLibraryLabel)) (void)library->hide();
  c.reply(ClipboardService::paste_text_into_active_app(text));
}

void copy_image_file(Call& c) {
  std::string path;
  if (!c.take("windowsPath", path)) return;
  c.reply(copy_image_file_to_clipboard(path));
}

void save_clipboard_image(Call& c) {
  c.reply(save_clipboard_image_for_wsl());
}

void get_system_metrics(Call& c) {
  c.reply(c.state->metrics_service->get_metrics());
}

void get_media_track(Call& c) {
  c.resolve(json::to_value(MediaService::get_current_track()));
}

void send_media_command(Call& c) {
  std::string command;
  if (!c.take("command", command)) return;
  c.reply(MediaService::send_media_key(command));
}

void get_ai_quotas(Call& c) {
  c.resolve(json::to_value(AIQuotaCollector::collect_all_quotas()));
}

void list_open_windows(Call& c) {
  const OSManager& manager = c.state->os_manager;
  c.resolve(json::to_value(manager.list_open_windows()));
}

void focus_window(Call& c) {
  int64_t hwnd = 0;
  if (!c.take("hwnd", hwnd)) return;
  c.reply(c.state->os_manager.focus_window(hwnd));
}

void close_window(Call& c) {
  int64_t hwnd = 0;
  if (!c.take("hwnd", hwnd)) return;
  c.reply(c.state->os_manager.close_window(hwnd));
}

void select_file(Call& c) {
  c.reply(c.state->os_manager.select_file());
}

void set_autostart(Call& c) {
  bool enable = false;
  if (!c.take("enable", enable)) return;
  c.reply(c.state->os_manager.set_autostart(enable));
}

void launch(Call& c) {
  std::string path;
  if (!c.take("path", path)) return;
  c.reply(launch_app(path));
}

void extract_icon(Call& c) {
  std::string path;
  if (!c.take("path", path)) return;
  c.resolve(json::Value(nullptr));
}

void check_fullscreen_app(Call& c) {
  c.resolve(json::Value(false));
}

void restart_and_update(Call& c) {
  if (!UpdaterService::apply_pending_update()) {
    c.reject("Nenhuma atualização pendente encontrada para instalar.");
    return;
  }
  c.app->exit(0);
  c.resolve(json::Value(nullptr));
}

void position_dock(Call& c) {
  std::optional<std::string> position;
  std::optional<uint64_t> monitor_index;
  if (!c.take("position", position) || !c.take("monitorIndex", monitor_index)) return;
  c.reply(position_dock_window(*c.app, position, monitor_index));
}

void list_monitors_cmd(Call& c) {
  c.resolve(json::to_value(list_monitors(*c.app)));
}

void get_cursor(Call& c) {
  c.resolve(cursor_json(get_cursor_in_window(*c.app)));
}

void set_ignore_cursor(Call& c) {
  bool ignore = false;
  if (!c.take("ignore", ignore)) return;
  c.reply(set_ignore_cursor_events(*c.app, ignore));
}

void start_drag(Call& c) {
  c.reply(start_drag_window(*c.app));
}

void close_settings(Call& c) {
  close_settings_window(*c.app);
  c.resolve(json::Value(nullptr));
}

void close_clipboard_library(Call& c) {
  close_clipboard_library_window(*c.app);
  c.resolve(json::Value(nullptr));
}

void register_app_bar_cmd(Call& c) {
  int64_t hwnd = 0;
  std::string position;
  int32_t height = 0;
  if (!c.take("hwnd", hwnd) || !c.take("position", position) || !c.take("height", height)) return;
  register_app_bar();
  c.resolve(json::Value(nullptr));
}

void unregister_app_bar_cmd(Call& c) {
  int64_t hwnd = 0;
  if (!c.take("hwnd", hwnd)) return;
  unregister_app_bar();
  c.resolve(json::Value(nullptr));
}

// ---------------------------------------------------------------- asynchronous bodies (workers)

void open_settings(Call& c) {
  c.reply(open_settings_window(*c.app));
}
void open_clipboard_library(Call& c) {
  c.reply(open_clipboard_library_window(*c.app));
}

void extract_image_ocr(Call& c) {
  std::string path;
  if (!c.take("windowsPath", path)) return;
  c.reply(ClipboardService::extract_image_ocr(path));
}

void check_for_updates(Call& c) {
  c.reply(UpdaterService::check_for_update());
}

void download_update_silent(Call& c) {
  std::string url;
  if (!c.take("downloadUrl", url)) return;
  auto path = UpdaterService::download_update_silent(url);
  if (!path) return c.reject(path.error());
  c.resolve(json::Value("Atualização baixada silenciosamente: " + *path));
}

void install_update(Call& c) {
  std::string url;
  if (!c.take("downloadUrl", url)) return;
  auto path = UpdaterService::download_and_launch_installer(url);
  if (!path) return c.reject(path.error());
  c.resolve(json::Value("Instalador iniciado: " + *path));
}

void github_contributions(Call& c) {
  std::optional<std::string> username;
  if (!c.take("username", username)) return;
  c.reply(get_github_contributions(username));
}

struct Entry {
  Handler handler;
  bool async;
};

const std::unordered_map<std::string_view, Entry>& command_table() {
  static const std::unordered_map<std::string_view, Entry> table = {
      {"load_config", {load_config, false}},
      {"save_config", {save_config, false}},
      {"get_workspaces", {get_workspaces, false}},
      {"load_clipboard_library", {load_clipboard_library, false}},
      {"save_clipboard_library", {save_clipboard_library, false}},
      {"paste_into_active_app", {paste_into_active_app, false}},
      {"copy_image_file_to_clipboard", {copy_image_file, false}},
      {"save_clipboard_image_for_wsl", {save_clipboard_image, false}},
      {"extract_image_ocr", {extract_image_ocr, true}},
      {"get_system_metrics", {get_system_metrics, false}},
      {"get_media_track", {get_media_track, false}},
      {"send_media_command", {send_media_command, false}},
      {"get_ai_quotas", {get_ai_quotas, false}},
      {"get_github_contributions", {github_contributions, true}},
      {"list_open_windows", {list_open_windows, false}},
      {"focus_window", {focus_window, false}},
      {"close_window", {close_window, false}},
      {"select_file", {select_file, false}},
      {"set_autostart", {set_autostart, false}},
      {"launch_app", {launch, false}},
      {"extract_icon", {extract_icon, false}},
      {"check_fullscreen_app", {check_fullscreen_app, false}},
      {"check_for_updates", {check_for_updates, true}},
      {"download_update_silent", {download_update_silent, true}},
      {"install_update", {install_update, true}},
      {"restart_and_update", {restart_and_update, false}},
      {"position_dock_window", {position_dock, false}},
      {"list_monitors", {list_monitors_cmd, false}},
      {"get_cursor_in_window", {get_cursor, false}},
      {"set_ignore_cursor_events", {set_ignore_cursor, false}},
      {"start_drag_window", {start_drag, false}},
      {"open_settings_window", {open_settings, true}},
      {"close_settings_window", {close_settings, false}},
      {"open_clipboard_library_window", {open_clipboard_library, true}},
      {"close_clipboard_library_window", {close_clipboard_library, false}},
      {"register_app_bar", {register_app_bar_cmd, false}},
      {"unregister_app_bar", {unregister_app_bar_cmd, false}},
  };
  return table;
}

}  // namespace

bool dispatch_command(shell::App& app, AppState& state, shell::Invocation invocation) {
  const auto& table = command_table();
  const auto it = table.find(invocation.command);
  if (it == table.end()) return false;
  const Entry entry = it->second;
  Call call{&app, &state, std::move(invocation)};
  if (!entry.async) {
    entry.handler(call);
    return true;
  }
  // The task owns the invocation and answers it; nobody waits for it.
  app.spawn([call = std::move(call), handler = entry.handler]() mutable { handler(call); });
  return true;
}

}  // namespace norvix
