#include "lib/commands.hpp"

#include <deque>
#include <functional>
#include <mutex>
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
#include "shell/worker_pool.hpp"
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

// One handler per command, named after it; the bodies they share a name with are called as norvix::.
namespace handlers {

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

// The library's two commands run in order off the UI thread (Runs::in_order). The library
// travels as text written straight from the records: with screenshots it is a hundred megabytes,
// which a tree would copy and escape once more.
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
  // Window work belongs to the UI thread; only these short parts wait for it, never the child.
  std::shared_ptr<shell::Window> library;
  bool library_shown = false;
  c.app->run_on_ui([&] {
    if (!text.empty()) (void)c.app->restore_previous_focus();
    library = c.app->get_window(kClipboardLibraryLabel);
    if (!library) return;
    auto visible = library->is_visible();
    library_shown = visible && *visible;
    (void)library->hide();
  });
  Status pasted = ClipboardService::paste_text_into_active_app(text);
  if (!pasted && library_shown) {
    // Nothing was pasted: the window comes back to say why.
    c.app->run_on_ui([&] {
      (void)library->show();
      (void)library->set_focus();
    });
  }
  c.reply(pasted);
}

void copy_image_file_to_clipboard(Call& c) {
  std::string path;
  if (!c.take("windowsPath", path)) return;
  c.reply(norvix::copy_image_file_to_clipboard(path));
}

void save_clipboard_image_for_wsl(Call& c) {
  c.reply(norvix::save_clipboard_image_for_wsl());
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

void launch_app(Call& c) {
  std::string path;
  if (!c.take("path", path)) return;
  c.reply(norvix::launch_app(path));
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

void position_dock_window(Call& c) {
  std::optional<std::string> position;
  std::optional<uint64_t> monitor_index;
  if (!c.take("position", position) || !c.take("monitorIndex", monitor_index)) return;
  c.reply(norvix::position_dock_window(*c.app, position, monitor_index));
}

void list_monitors(Call& c) {
  c.resolve(json::to_value(norvix::list_monitors(*c.app)));
}

void get_cursor_in_window(Call& c) {
  c.resolve(cursor_json(norvix::get_cursor_in_window(*c.app)));
}

void set_ignore_cursor_events(Call& c) {
  bool ignore = false;
  if (!c.take("ignore", ignore)) return;
  c.reply(norvix::set_ignore_cursor_events(*c.app, ignore));
}

void start_drag_window(Call& c) {
  c.reply(norvix::start_drag_window(*c.app));
}

void close_settings_window(Call& c) {
  norvix::close_settings_window(*c.app);
  c.resolve(json::Value(nullptr));
}

void close_clipboard_library_window(Call& c) {
  norvix::close_clipboard_library_window(*c.app);
  c.resolve(json::Value(nullptr));
}

void register_app_bar(Call& c) {
  int64_t hwnd = 0;
  std::string position;
  int32_t height = 0;
  if (!c.take("hwnd", hwnd) || !c.take("position", position) || !c.take("height", height)) return;
  norvix::register_app_bar();
  c.resolve(json::Value(nullptr));
}

void unregister_app_bar(Call& c) {
  int64_t hwnd = 0;
  if (!c.take("hwnd", hwnd)) return;
  norvix::unregister_app_bar();
  c.resolve(json::Value(nullptr));
}

// ---------------------------------------------------------------- asynchronous bodies (workers)

void open_settings_window(Call& c) {
  c.reply(norvix::open_settings_window(*c.app));
}
void open_clipboard_library_window(Call& c) {
  c.reply(norvix::open_clipboard_library_window(*c.app));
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

void get_github_contributions(Call& c) {
  std::optional<std::string> username;
  if (!c.take("username", username)) return;
  c.reply(norvix::get_github_contributions(username));
}

}  // namespace handlers

enum class Runs {
  ui,      // on the UI thread, answering before it returns
  worker,  // on a worker, answering when it is done
  // On a worker, one at a time in the order asked, all through one queue: the library file's
  // loads and saves, and every command that waits for a child process. On the UI thread they held
  // every window: a library of screenshots (a hundred megabytes) for seconds, a file chooser for
  // as long as it stayed open, and a child reading the X clipboard while the dock owned it waited
  // for the very loop it held. In order, a load asked after a save still reads what the save
  // wrote, and a paste runs after the image copy asked before it.
  in_order,
};

struct Entry {
  Handler handler;
  Runs runs;
};

// Tasks run one at a time on the workers, in the order they were posted.
class InOrder {
 public:
  void post(shell::App& app, std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(task));
      if (running_) return;
      running_ = true;
    }
    app.spawn([this] { drain(); });
  }

 private:
  void drain() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
          running_ = false;
          return;
        }
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      // A task that throws must not stop the ones behind it.
      shell::run_task(task);
    }
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool running_ = false;
};

InOrder& ordered_queue() {
  static InOrder* queue = new InOrder();  // never destroyed: its worker may outlive main
  return *queue;
}

// The command's name is spelled once, so a handler cannot drift from it.
#define NORVIX_COMMAND(name, runs) \
  {                                \
#name, {                       \
      &handlers::name, Runs::runs  \
    }                              \
  }

const std::unordered_map<std::string_view, Entry>& command_table() {
  static const std::unordered_map<std::string_view, Entry> table = {
      NORVIX_COMMAND(load_config, ui),
      NORVIX_COMMAND(save_config, ui),
      NORVIX_COMMAND(get_workspaces, ui),
      NORVIX_COMMAND(load_clipboard_library, in_order),
      NORVIX_COMMAND(save_clipboard_library, in_order),
      NORVIX_COMMAND(paste_into_active_app, in_order),
      NORVIX_COMMAND(copy_image_file_to_clipboard, in_order),
      NORVIX_COMMAND(save_clipboard_image_for_wsl, in_order),
      NORVIX_COMMAND(extract_image_ocr, worker),
      NORVIX_COMMAND(get_system_metrics, ui),
      NORVIX_COMMAND(get_media_track, in_order),
      NORVIX_COMMAND(send_media_command, in_order),
      NORVIX_COMMAND(get_ai_quotas, ui),
      NORVIX_COMMAND(get_github_contributions, worker),
      NORVIX_COMMAND(list_open_windows, in_order),
      NORVIX_COMMAND(focus_window, in_order),
      NORVIX_COMMAND(close_window, in_order),
      NORVIX_COMMAND(select_file, in_order),
      NORVIX_COMMAND(set_autostart, ui),
      NORVIX_COMMAND(launch_app, in_order),
      NORVIX_COMMAND(extract_icon, ui),
      NORVIX_COMMAND(check_fullscreen_app, ui),
      NORVIX_COMMAND(check_for_updates, worker),
      NORVIX_COMMAND(download_update_silent, worker),
      NORVIX_COMMAND(install_update, worker),
      NORVIX_COMMAND(restart_and_update, ui),
      NORVIX_COMMAND(position_dock_window, ui),
      NORVIX_COMMAND(list_monitors, ui),
      NORVIX_COMMAND(get_cursor_in_window, ui),
      NORVIX_COMMAND(set_ignore_cursor_events, ui),
      NORVIX_COMMAND(start_drag_window, ui),
      NORVIX_COMMAND(open_settings_window, worker),
      NORVIX_COMMAND(close_settings_window, ui),
      NORVIX_COMMAND(open_clipboard_library_window, worker),
      NORVIX_COMMAND(close_clipboard_library_window, ui),
      NORVIX_COMMAND(register_app_bar, ui),
      NORVIX_COMMAND(unregister_app_bar, ui),
  };
  return table;
}

#undef NORVIX_COMMAND

}  // namespace

bool dispatch_command(shell::App& app, AppState& state, shell::Invocation invocation) {
  const auto& table = command_table();
  const auto it = table.find(invocation.command);
  if (it == table.end()) return false;
  const Entry entry = it->second;
  Call call{&app, &state, std::move(invocation)};
  if (entry.runs == Runs::ui) {
    entry.handler(call);
    return true;
  }
  // The task owns the invocation and answers it; nobody waits for it.
  auto task = [call = std::move(call), handler = entry.handler]() mutable { handler(call); };
  if (entry.runs == Runs::in_order) {
    ordered_queue().post(app, std::move(task));
  } else {
    app.spawn(std::move(task));
  }
  return true;
}

}  // namespace norvix
