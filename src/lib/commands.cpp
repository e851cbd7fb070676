#include "lib/commands.hpp"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>

#include "ai_quota/ai_quota.hpp"
#include "clipboard/clipboard.hpp"
#include "config/config.hpp"
#include "json/schema.hpp"
#include "lib/clipboard_commands.hpp"
#include "lib/contributions.hpp"
#include "lib/events.hpp"
#include "lib/launch.hpp"
#include "lib/windows.hpp"
#include "media/media.hpp"
#include "shell/worker_pool.hpp"
#include "support/log.hpp"
#include "support/process.hpp"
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
  // The same window's earlier saves that this one took the place of in the library lane, oldest
  // first: each answered by this save, or, when this one is refused for its size, by their own.
  std::vector<shell::Invocation> earlier = {};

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
};

using Handler = void (*)(Call&);

// Reads the argument `key` of `command` into `out`; answers the shell's message when it cannot.
// Arguments the call hands over (not const) have their strings taken: a save's is the library.
template <class T, class V>
std::optional<std::string> take(std::string_view command, V& args, std::string_view key, T& out) {
  V* value = nullptr;
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end()) value = &*it;
  }
  if (value == nullptr) {
    if constexpr (json::IsOptional<T>::value) {
      out = std::nullopt;
      return std::nullopt;
    } else {
      return missing_argument_message(command, key);
    }
  }
  auto read = [&] {
    if constexpr (std::is_const_v<V>)
      return json::from_value<T>(*value);
    else
      return json::from_value_taken<T>(*value);
  }();
  if (!read) return invalid_argument_message(command, key, read.error());
  out = std::move(*read);
  return std::nullopt;
}

// A command's arguments are a record whose fields are the argument keys, taken in their order;
// only the first that fails is reported.
template <class Args, class V>
Result<Args> read_args(std::string_view command, V& args) {
  Args out{};
  std::optional<std::string> failed;
  std::apply(
      [&](const auto&... f) { ((failed = failed ? failed : take(command, args, f.name, out.*(f.member))), ...); },
      json::fields_of<Args>());
  if (failed) return err(std::move(*failed));
  return out;
}

struct NoArgs {};
inline constexpr std::string_view norvix_record_name(const NoArgs*) {
  return "NoArgs";
}
inline constexpr auto norvix_record_fields(const NoArgs*) {
  return std::tuple<>();
}

// The argument keys are the page's (lower camel case), so are these members.
struct ConfigArgs {
  AppConfig config;
};
NORVIX_RECORD(ConfigArgs, config)
struct LibraryArgs {
  ClipboardLibraryData data;
  std::optional<uint64_t> revision;  // the revision the page's copy is based on; absent: no check
};
NORVIX_RECORD(LibraryArgs, data, revision)
// What the library event adds to the library: the revision saved, the window that saved it, and
// whether that window's copy was merged with changes it had not seen.
struct LibrarySaved {
  uint64_t revision = 0;
  std::string saved_by;
  bool merged = false;
};
NORVIX_RECORD(LibrarySaved, revision, saved_by, merged)
struct TextArgs {
  std::string text;
};
NORVIX_RECORD(TextArgs, text)
struct ImageFileArgs {
  std::string windowsPath;  // NOLINT(readability-identifier-naming)
};
NORVIX_RECORD(ImageFileArgs, windowsPath)
struct MediaArgs {
  std::string command;
};
NORVIX_RECORD(MediaArgs, command)
struct WindowArgs {
  int64_t hwnd = 0;
};
NORVIX_RECORD(WindowArgs, hwnd)
struct AutostartArgs {
  bool enable = false;
};
NORVIX_RECORD(AutostartArgs, enable)
struct PathArgs {
  std::string path;
};
NORVIX_RECORD(PathArgs, path)
struct DockPlaceArgs {
  std::optional<std::string> position;
  std::optional<uint64_t> monitorIndex;  // NOLINT(readability-identifier-naming)
};
NORVIX_RECORD(DockPlaceArgs, position, monitorIndex)
struct IgnoreArgs {
  bool ignore = false;
};
NORVIX_RECORD(IgnoreArgs, ignore)
struct AppBarArgs {
  int64_t hwnd = 0;
  std::string position;
  int32_t height = 0;
};
NORVIX_RECORD(AppBarArgs, hwnd, position, height)
struct DownloadArgs {
  std::string downloadUrl;  // NOLINT(readability-identifier-naming)
};
NORVIX_RECORD(DownloadArgs, downloadUrl)
struct UserArgs {
  std::optional<std::string> username;
};
NORVIX_RECORD(UserArgs, username)

// One handler per command, named after it; the bodies they share a name with are called as norvix::.
namespace handlers {

// ---------------------------------------------------------------- synchronous

void load_config(Call& c, const NoArgs& /*args*/) {
  c.resolve(json::to_value(ConfigService::load()));
}

void save_config(Call& c, const ConfigArgs& a) {
  const Status saved = ConfigService::save(a.config);
  // Every window hears of the attempt, the sender included, even when writing failed.
  (void)c.app->emit(kConfigUpdated.name, json::to_value(a.config));
  c.reply(saved);
}

void get_workspaces(Call& c, const NoArgs& /*args*/) {
  c.resolve(json::to_value(ConfigService::load().workspaces));
}

// The library's two commands run in their lane off the UI thread (Runs::library). The library
// travels as text written straight from the records: with screenshots it is a hundred megabytes,
// which a tree would copy and escape once more.
void load_clipboard_library(Call& c, const NoArgs& /*args*/) {
  if (c.inv.responder) c.inv.responder->resolve_json(ClipboardService::load_reply(c.inv.window_label));
}

// A save that was not written leaves a record of why, in the log the user can send.
void warn_refused_save(const std::string& window, const Status& status) {
  if (status) return;
  log::warn("app_lib", "Salvamento da biblioteca de clipboard (janela " + window + ") recusado: " + status.error());
}

void save_clipboard_library(Call& c, LibraryArgs& a) {
  // The revision is checked here, when the save runs, not when it was queued.
  LibrarySaveOutcome saved = ClipboardService::save_from(std::move(a.data), c.inv.window_label, a.revision);
  // Too big to read back: the newest earlier save of the window that fits is written instead, so
  // a valid change never goes with the one that was refused.
  std::vector<shell::Invocation> earlier = std::move(c.earlier);
  while (saved.too_big && !earlier.empty()) {
    warn_refused_save(c.inv.window_label, saved.status);
    c.reject(saved.status.error());
    c.inv = std::move(earlier.back());
    earlier.pop_back();
    auto args = read_args<LibraryArgs>(c.inv.command, c.inv.args);
    if (!args) {
      saved = {};
      saved.too_big = true;
      saved.status = err(args.error());
      continue;
    }
    saved = ClipboardService::save_from(std::move(args->data), c.inv.window_label, args->revision);
  }
  warn_refused_save(c.inv.window_label, saved.status);
  // A save refused before writing (a file too large to read back) changed nothing: nobody is told.
  if (saved.announce && saved.written) {
    // The library's members and the save's, in one object.
    std::string payload = json::to_compact(*saved.written);
    const std::string tail = json::to_compact(LibrarySaved{saved.revision, c.inv.window_label, saved.merged});
    payload.pop_back();
    payload += ',';
    payload.append(tail, 1);
    (void)c.app->emit_json(kClipboardLibraryUpdated.name, std::move(payload));
  }
  c.reply(saved.status);
  for (shell::Invocation& inv : earlier) {
    if (!inv.responder) continue;
    if (saved.status)
      inv.responder->resolve(json::Value(nullptr));
    else
      inv.responder->reject(saved.status.error());
  }
}

void paste_into_active_app(Call& c, const TextArgs& a) {
  // The user chose the text inside the dock, which holds the keyboard focus now: the keystroke
  // must reach the application they worked in before. Give the focus back while the library
  // window may still hold it; hidden first, the focus would fall to no window at all.
  // Window work belongs to the UI thread; only these short parts wait for it. The paste itself
  // is waited for here, on the worker: the reply says whether it was typed.
  std::shared_ptr<shell::Window> library;
  bool library_shown = false;
  c.app->run_on_ui([&] {
    if (!a.text.empty()) (void)c.app->restore_previous_focus();
    library = c.app->get_window(kClipboardLibraryLabel);
    if (!library) return;
    auto visible = library->is_visible();
    library_shown = visible && *visible;
    (void)library->hide();
  });
  Status pasted = ClipboardService::paste_text_into_active_app(a.text);
  if (!pasted && library_shown) {
    // Nothing was pasted: the window comes back to say why.
    c.app->run_on_ui([&] {
      (void)library->show();
      (void)library->set_focus();
    });
  }
  c.reply(pasted);
}

void copy_image_file_to_clipboard(Call& c, const ImageFileArgs& a) {
  c.reply(norvix::copy_image_file_to_clipboard(a.windowsPath));
}

void save_clipboard_image_for_wsl(Call& c, const NoArgs& /*args*/) {
  c.reply(norvix::save_clipboard_image_for_wsl());
}

void get_system_metrics(Call& c, const NoArgs& /*args*/) {
  c.reply(c.state->metrics_service->get_metrics());
}

void get_media_track(Call& c, const NoArgs& /*args*/) {
  c.resolve(json::to_value(MediaService::get_current_track()));
}

void send_media_command(Call& c, const MediaArgs& a) {
  c.reply(MediaService::send_media_key(a.command));
}

void get_ai_quotas(Call& c, const NoArgs& /*args*/) {
  c.resolve(json::to_value(AIQuotaCollector::collect_all_quotas()));
}

void list_open_windows(Call& c, const NoArgs& /*args*/) {
  const OSManager& manager = c.state->os_manager;
  c.resolve(json::to_value(manager.list_open_windows()));
}

void focus_window(Call& c, const WindowArgs& a) {
  c.reply(c.state->os_manager.focus_window(a.hwnd));
}

void close_window(Call& c, const WindowArgs& a) {
  c.reply(c.state->os_manager.close_window(a.hwnd));
}

void select_file(Call& c, const NoArgs& /*args*/) {
  c.reply(c.state->os_manager.select_file());
}

void set_autostart(Call& c, const AutostartArgs& a) {
  c.reply(c.state->os_manager.set_autostart(a.enable));
}

void launch_app(Call& c, const PathArgs& a) {
  c.reply(norvix::launch_app(a.path));
}

void extract_icon(Call& c, const PathArgs& /*args*/) {
  c.resolve(json::Value(nullptr));
}

void check_fullscreen_app(Call& c, const NoArgs& /*args*/) {
  c.resolve(json::Value(false));
}

void restart_and_update(Call& c, const NoArgs& /*args*/) {
  if (!UpdaterService::apply_pending_update()) {
    c.reject("Nenhuma atualização pendente encontrada para instalar.");
    return;
  }
  leave(*c.app, 0);
  c.resolve(json::Value(nullptr));
}

void position_dock_window(Call& c, const DockPlaceArgs& a) {
  c.reply(norvix::position_dock_window(*c.app, a.position, a.monitorIndex));
}

void list_monitors(Call& c, const NoArgs& /*args*/) {
  c.resolve(json::to_value(norvix::list_monitors(*c.app)));
}

void get_cursor_in_window(Call& c, const NoArgs& /*args*/) {
  c.resolve(cursor_json(norvix::get_cursor_in_window(*c.app)));
}

void set_ignore_cursor_events(Call& c, const IgnoreArgs& a) {
  c.reply(norvix::set_ignore_cursor_events(*c.app, a.ignore));
}

void start_drag_window(Call& c, const NoArgs& /*args*/) {
  c.reply(norvix::start_drag_window(*c.app));
}

void close_settings_window(Call& c, const NoArgs& /*args*/) {
  norvix::close_settings_window(*c.app);
  c.resolve(json::Value(nullptr));
}

void close_clipboard_library_window(Call& c, const NoArgs& /*args*/) {
  norvix::close_clipboard_library_window(*c.app);
  c.resolve(json::Value(nullptr));
}

void register_app_bar(Call& c, const AppBarArgs& /*args*/) {
  norvix::register_app_bar();
  c.resolve(json::Value(nullptr));
}

void unregister_app_bar(Call& c, const WindowArgs& /*args*/) {
  norvix::unregister_app_bar();
  c.resolve(json::Value(nullptr));
}

// ---------------------------------------------------------------- asynchronous bodies (workers)

void open_settings_window(Call& c, const NoArgs& /*args*/) {
  c.reply(norvix::open_settings_window(*c.app));
}
void open_clipboard_library_window(Call& c, const NoArgs& /*args*/) {
  c.reply(norvix::open_clipboard_library_window(*c.app));
}

void extract_image_ocr(Call& c, const ImageFileArgs& a) {
  c.reply(ClipboardService::extract_image_ocr(a.windowsPath));
}

void check_for_updates(Call& c, const NoArgs& /*args*/) {
  c.reply(UpdaterService::check_for_update());
}

void download_update_silent(Call& c, const DownloadArgs& a) {
  auto path = UpdaterService::download_update_silent(a.downloadUrl);
  if (!path) return c.reject(path.error());
  c.resolve(json::Value("Atualização baixada silenciosamente: " + *path));
}

void install_update(Call& c, const DownloadArgs& a) {
  auto path = UpdaterService::download_and_launch_installer(a.downloadUrl);
  if (!path) return c.reject(path.error());
  c.resolve(json::Value("Instalador iniciado: " + *path));
}

void get_github_contributions(Call& c, const UserArgs& a) {
  c.reply(norvix::get_github_contributions(a.username));
}

}  // namespace handlers

// Where a command runs. A command that waits for a child program or the library file never runs on
// the UI thread: a library of screenshots (a hundred megabytes) held every window for seconds, and
// a child reading the X clipboard while the dock owned it waited for the very loop it held. Off
// it, each kind of work has a lane of its own, where its commands run one at a time in the order
// asked, so that nothing waits behind what it does not depend on: a file chooser stays open for as
// long as the user likes, a media player may hang until its script's time limit without holding
// the window list.
enum class Runs {
  ui,      // on the UI thread, answering before it returns
  worker,  // on a worker, answering when it is done; several at once
  // The library file's loads and saves: a load reads what every save asked before it wrote. A
  // window's save still waiting gives way to that window's next one, which answers both.
  library,
  // Pastes, image copies and captures: each one sets the clipboard the next may replace.
  clipboard,
  // The bar's periodic readings (media track, window list), each in a lane of its own: a reading
  // asked while the same one still waits is answered by it.
  poll,
  // Focus, close and media keys, in the order the user gave them.
  desktop,
  // Applications, documents and folders handed to `open`: one at a time, and never ahead of a
  // focus or a close, which need no launch to have ended.
  launch,
  // The file chooser, which waits for the user; a second one waits for the first.
  dialog,
};

// A command's row: its handler, where it runs, and its arguments and reply as the page sees them.
struct Entry {
  std::string_view name;
  Handler handler;
  Runs runs;
  json::Value (*describe)(json::RecordTable& records);
  Status (*check_args)(std::string_view command, const json::Value& args);
  Status (*check_reply)(const json::Value& reply);
};

// Reads the arguments, then runs the body; a call whose arguments do not read is rejected.
template <class Args, auto Body>
void run(Call& c) {
  auto args = read_args<Args>(c.inv.command, c.inv.args);
  if (!args) return c.reject(args.error());
  Body(c, *args);
}

template <class Args>
Status check_args(std::string_view command, const json::Value& args) {
  auto read = read_args<Args>(command, args);
  if (!read) return err(read.error());
  return {};
}

template <class Args, class Reply>
json::Value describe(json::RecordTable& records) {
  return json::Value{{"args", json::describe_fields<Args>(records)}, {"reply", json::describe_type<Reply>(records)}};
}

// One reply delivered to every call that a lane answered with one run.
class Replies final : public shell::Responder {
 public:
  explicit Replies(std::vector<std::shared_ptr<shell::Responder>> all) : all_(std::move(all)) {}
  void resolve(const json::Value& value) override {
    for (auto& r : all_) r->resolve(value);
  }
  void resolve_json(std::shared_ptr<const std::string> text) override {
    for (auto& r : all_) r->resolve_json(text);
  }
  void reject(const std::string& message) override {
    for (auto& r : all_) r->reject(message);
  }

 private:
  std::vector<std::shared_ptr<shell::Responder>> all_;
};

// The revision a library save names as its base, as sent; null when it names none.
json::Value revision_of(const json::Value& args) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find("revision");
  return it == args.end() ? json::Value(nullptr) : *it;
}

// Tasks run one at a time on the workers, in the order they were posted, except where a task
// that has not started yet answers a later call too (Runs::library, Runs::poll).
class Lane {
 public:
  void post(Call call, Handler handler, Runs runs) {
    shell::App& app = *call.app;
    {
      std::lock_guard lock(mutex_);
      if (!merged(call, runs)) queue_.push_back(Task{std::move(call), handler, {}});
      if (running_) return;
      running_ = true;
    }
    app.spawn([this] { drain(); });
  }

  // Waits until nothing is queued or running, or until `deadline`; answers whether it got there.
  bool wait_idle_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return idle_.wait_until(lock, deadline, [&] { return !running_ && queue_.empty(); });
  }

 private:
  struct Task {
    Call call;
    Handler handler;
    std::vector<std::shared_ptr<shell::Responder>> also;  // calls this run answers too
  };

  // Whether a task still waiting takes this call over. Under the lock.
  bool merged(Call& call, Runs runs) {
    const std::string& command = call.inv.command;
    if (runs == Runs::poll) {
      for (Task& waiting : queue_) {
        if (waiting.call.inv.command != command) continue;
        waiting.also.push_back(std::move(call.inv.responder));
        return true;
      }
      return false;
    }
    if (runs != Runs::library || command != "save_clipboard_library") return false;
    // The same window's save still waiting, unless a load asked since must read it first. The
    // later save goes last, after other windows' saves asked before it, and keeps the earlier one
    // to fall back on.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
      if (it->call.inv.command != command) return false;
      if (it->call.inv.window_label != call.inv.window_label) continue;
      // Only a copy based on the same revision holds the waiting save's changes: a page that took
      // up another window's library since may have set its own unsaved change aside.
      if (revision_of(it->call.inv.args) != revision_of(call.inv.args)) return false;
      Task replaced = std::move(*it);
      queue_.erase(std::next(it).base());
      call.earlier = std::move(replaced.call.earlier);
      call.earlier.push_back(std::move(replaced.call.inv));
      queue_.push_back(Task{std::move(call), replaced.handler, std::move(replaced.also)});
      return true;
    }
    return false;
  }

  void drain() {
    for (;;) {
      Task task{};
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
          running_ = false;
          idle_.notify_all();
          return;
        }
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      if (!task.also.empty()) {
        task.also.insert(task.also.begin(), std::move(task.call.inv.responder));
        std::erase(task.also, nullptr);
        task.call.inv.responder = std::make_shared<Replies>(std::move(task.also));
      }
      // A task that throws must not stop the ones behind it.
      shell::run_task([&] { task.handler(task.call); });
    }
  }

  std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<Task> queue_;
  bool running_ = false;
};

// The command's name is spelled once, so a handler cannot drift from it; the handler's arguments
// are Args, and Reply says what its reply reads as.
#define NORVIX_COMMAND(name, runs, Args, Reply)                                                      \
  Entry {                                                                                            \
#name, &run < Args, &handlers::name>, Runs::runs, &describe < Args, Reply>, &check_args < Args>, \
        &json::check_type < Reply>                                                                   \
  }

// The pointer inside `main`: [x, y], or null.
using Cursor = std::optional<std::array<double, 2>>;

std::span<const Entry> command_rows() {
  static const auto rows = std::to_array<Entry>({
      NORVIX_COMMAND(load_config, ui, NoArgs, AppConfig),
      NORVIX_COMMAND(save_config, ui, ConfigArgs, void),
      NORVIX_COMMAND(get_workspaces, ui, NoArgs, std::vector<Workspace>),
      NORVIX_COMMAND(load_clipboard_library, library, NoArgs, LoadedClipboardLibrary),
      NORVIX_COMMAND(save_clipboard_library, library, LibraryArgs, void),
      NORVIX_COMMAND(paste_into_active_app, clipboard, TextArgs, void),
      NORVIX_COMMAND(copy_image_file_to_clipboard, clipboard, ImageFileArgs, void),
      NORVIX_COMMAND(save_clipboard_image_for_wsl, clipboard, NoArgs, ClipboardImageResult),
      NORVIX_COMMAND(extract_image_ocr, worker, ImageFileArgs, std::string),
      NORVIX_COMMAND(get_system_metrics, ui, NoArgs, SystemMetrics),
      NORVIX_COMMAND(get_media_track, poll, NoArgs, MediaTrackInfo),
      NORVIX_COMMAND(send_media_command, desktop, MediaArgs, void),
      NORVIX_COMMAND(get_ai_quotas, ui, NoArgs, std::vector<AIQuotaInfo>),
      NORVIX_COMMAND(get_github_contributions, worker, UserArgs, GitHubContributionsPayload),
      NORVIX_COMMAND(list_open_windows, poll, NoArgs, std::vector<WindowInfo>),
      NORVIX_COMMAND(focus_window, desktop, WindowArgs, void),
      NORVIX_COMMAND(close_window, desktop, WindowArgs, void),
      NORVIX_COMMAND(select_file, dialog, NoArgs, std::optional<std::string>),
      NORVIX_COMMAND(set_autostart, ui, AutostartArgs, void),
      NORVIX_COMMAND(launch_app, launch, PathArgs, std::string),
      NORVIX_COMMAND(extract_icon, ui, PathArgs, void),
      NORVIX_COMMAND(check_fullscreen_app, ui, NoArgs, bool),
      NORVIX_COMMAND(check_for_updates, worker, NoArgs, UpdateInfo),
      NORVIX_COMMAND(download_update_silent, worker, DownloadArgs, std::string),
      NORVIX_COMMAND(install_update, worker, DownloadArgs, std::string),
      NORVIX_COMMAND(restart_and_update, ui, NoArgs, void),
      NORVIX_COMMAND(position_dock_window, ui, DockPlaceArgs, void),
      NORVIX_COMMAND(list_monitors, ui, NoArgs, std::vector<MonitorInfo>),
      NORVIX_COMMAND(get_cursor_in_window, ui, NoArgs, Cursor),
      NORVIX_COMMAND(set_ignore_cursor_events, ui, IgnoreArgs, void),
      NORVIX_COMMAND(start_drag_window, ui, NoArgs, void),
      NORVIX_COMMAND(open_settings_window, worker, NoArgs, void),
      NORVIX_COMMAND(close_settings_window, ui, NoArgs, void),
      NORVIX_COMMAND(open_clipboard_library_window, worker, NoArgs, void),
      NORVIX_COMMAND(close_clipboard_library_window, ui, NoArgs, void),
      NORVIX_COMMAND(register_app_bar, ui, AppBarArgs, void),
      NORVIX_COMMAND(unregister_app_bar, ui, WindowArgs, void),
  });
  return rows;
}

const std::unordered_map<std::string_view, Entry>& command_table() {
  static const std::unordered_map<std::string_view, Entry> table = [] {
    std::unordered_map<std::string_view, Entry> by_name;
    for (const Entry& row : command_rows()) by_name.emplace(row.name, row);
    return by_name;
  }();
  return table;
}

#undef NORVIX_COMMAND

// The lane a command runs in: its kind's, except that each poll command has one of its own.
Lane& lane(Runs runs, std::string_view command = {}) {
  // Never destroyed: their workers may outlive main.
  static auto* lanes = new std::array<Lane, static_cast<size_t>(Runs::dialog) + 1>();
  static auto* polls = [] {
    auto* by_name = new std::map<std::string_view, Lane>();
    for (const Entry& row : command_rows()) {
      if (row.runs == Runs::poll) by_name->try_emplace(row.name);
    }
    return by_name;
  }();
  if (runs == Runs::poll) return polls->at(command);
  return (*lanes)[static_cast<size_t>(runs)];
}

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
  if (entry.runs != Runs::worker) {
    lane(entry.runs, entry.name).post(std::move(call), entry.handler, entry.runs);
    return true;
  }
  app.spawn([call = std::move(call), handler = entry.handler]() mutable { handler(call); });
  return true;
}

void wind_up() {
  const auto deadline = std::chrono::steady_clock::now() + kLibraryWritesAtExit;
  (void)lane(Runs::library).wait_idle_until(deadline);
  // A file chooser, a text recognition, a media or window script: nobody will hear their answer.
  process::end_waited_children(deadline);
}

void leave(shell::App& app, int code) {
  wind_up();
  app.exit(code);
}

json::Value command_contract() {
  json::RecordTable records;
  json::Value commands = json::Value::array();
  for (const Entry& row : command_rows()) {
    json::Value command = {{"name", std::string(row.name)}};
    command.update(row.describe(records));
    commands.push_back(std::move(command));
  }
  json::Value events = json::Value::array();
  std::apply(
      [&](const auto&... event) {
        (events.push_back(json::Value{
             {"name", std::string(event.name)},
             {"payload", json::describe_type<typename std::decay_t<decltype(event)>::PayloadType>(records)}}),
         ...);
      },
      kNativeEvents);
  json::Value record_list = json::Value::object();
  for (auto& [name, fields] : records) record_list[name] = std::move(fields);
  return json::Value{
      {"commands", std::move(commands)}, {"events", std::move(events)}, {"records", std::move(record_list)}};
}

Status check_command_args(std::string_view command, const json::Value& args) {
  const auto it = command_table().find(command);
  if (it == command_table().end()) return err("unknown command `" + std::string(command) + "`");
  return it->second.check_args(command, args);
}

Status check_command_reply(std::string_view command, const json::Value& reply) {
  const auto it = command_table().find(command);
  if (it == command_table().end()) return err("unknown command `" + std::string(command) + "`");
  return it->second.check_reply(reply);
}

Status check_event_payload(std::string_view event, const json::Value& payload) {
  std::optional<Status> read;
  std::apply(
      [&](const auto&... e) {
        ((read = !read && e.name == event
                     ? std::optional(json::check_type<typename std::decay_t<decltype(e)>::PayloadType>(payload))
                     : read),
         ...);
      },
      kNativeEvents);
  if (!read) return err("unknown event `" + std::string(event) + "`");
  return *read;
}

}  // namespace norvix
