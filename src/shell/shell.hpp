#pragma once
// The webview application shell as the core sees it: windows by label, displays, the pointer,
// events to every page, the status-bar icon, the UI thread, the worker pool and the exit.
// Two backends implement it: shell/gtk (GTK 3 + WebKitGTK) and shell/headless (in memory).
// The core includes this header, and beside it only description.hpp and backend.hpp (what it
// hands a backend), worker_pool.hpp and assets.hpp. The page bridge's rules (bridge.hpp) belong
// to the backends: the core sees a page's call only as an Invocation.
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "support/result.hpp"

namespace norvix::shell {

// Physical pixels unless a name says otherwise.
struct Position {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Position&) const = default;
};
struct PointerPosition {
  double x = 0;
  double y = 0;
};
struct Size {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const Size&) const = default;
};
struct Rect {
  Position position;
  Size size;
  bool operator==(const Rect&) const = default;
};

struct Monitor {
  std::optional<std::string> name;  // as the platform reports it
  Position position;
  Size size;
  Rect work_area;  // left free by panels and docks
  double scale_factor = 1.0;
};

// One window as the application description (or a re-creation) gives it. Sizes are logical.
struct WindowConfig {
  std::string label;
  std::string url;  // page relative to the application's own origin, e.g. "index.html?view=settings"
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool visible = true;
  bool resizable = true;
  bool transparent = false;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool center = false;
};

// Every operation may fail with the window system's error text.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_minimized() = 0;

  virtual Status set_position(Position physical) = 0;
  virtual Result<Position> outer_position() = 0;
  virtual Result<Size> outer_size() = 0;
  virtual Result<Position> inner_position() = 0;
  virtual Result<Size> inner_size() = 0;
  virtual Result<double> scale_factor() = 0;
  // The display that holds the window; nullopt when there is none.
  virtual Result<std::optional<Monitor>> current_monitor() = 0;

  virtual Status set_visible_on_all_workspaces(bool on) = 0;
  virtual Status set_ignore_cursor_events(bool ignore) = 0;
  virtual Status start_dragging() = 0;
};

// A close request that the handler may cancel.
struct WindowEvent {
  enum class Kind { CloseRequested, Destroyed, Focused, Other };
  Kind kind = Kind::Other;
  // For CloseRequested: call to keep the window.
  std::function<void()> prevent_close;
};

// Delivers the one reply of a command call: a JSON value or the failure message.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(const json::Value& value) = 0;
  // The same with the value already written as compact JSON text: a big record (the clipboard
  // library) goes to the page without becoming a tree first, and one text kept for several
  // replies is not copied for each. This default reads the text back.
  // NOLINTNEXTLINE(performance-unnecessary-value-param): overrides may keep the text.
  virtual void resolve_json(std::shared_ptr<const std::string> text) { resolve(json::Value::parse(*text)); }
  virtual void reject(const std::string& message) = 0;
};

struct Invocation {
  std::string command;
  json::Value args;  // already parsed; a repeated key has kept its last value
  std::string window_label;
  std::shared_ptr<Responder> responder;
};

struct TrayItem {
  std::string id;
  std::string text;
};

struct TrayConfig {
  std::vector<TrayItem> items;
  std::string tooltip;
  // 32x32 RGBA pixels, or empty for no image.
  std::vector<uint8_t> icon_rgba;
  uint32_t icon_width = 0;
  uint32_t icon_height = 0;
};

class App {
 public:
  virtual ~App() = default;

  // Windows. nullptr when no window has that label.
  virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;
  virtual Result<std::shared_ptr<Window>> create_window(const WindowConfig& config) = 0;

  // Displays and pointer.
  virtual Result<std::vector<Monitor>> available_monitors() = 0;
  virtual Result<std::optional<Monitor>> primary_monitor() = 0;
  virtual Result<PointerPosition> cursor_position() = 0;

  // A named event with a JSON payload to the pages of every window, hidden ones included.
  virtual Status emit(std::string_view event, const json::Value& payload) = 0;
  // The same to the page of one window only.
  virtual Status emit_to(std::string_view label, std::string_view event, const json::Value& payload) = 0;
  // emit_to for a window whose page may still be loading (one just made): the event waits until
  // that page listens to it, then goes once. A later one of the same name for the window replaces
  // a waiting one.
  virtual Status emit_to_when_listening(std::string_view label, std::string_view event, const json::Value& payload) = 0;
  // emit with the payload already written as compact JSON text (see Responder::resolve_json).
  // NOLINTNEXTLINE(performance-unnecessary-value-param): the shell's own override takes the text over.
  virtual Status emit_json(std::string_view event, std::string payload) {
    return emit(event, json::Value::parse(payload));
  }

  // While one of our windows has the keyboard focus, gives it back to the window outside ours
  // that had it last (the one the user worked in before turning to the dock), so that a keystroke
  // sent next lands there. Does nothing when our windows do not have the focus or none is known.
  virtual Status restore_previous_focus() = 0;

  // The clipboard's text under whichever text type its owner offers (UTF8_STRING, STRING, TEXT,
  // text/plain...); nullopt when it holds no text. UI thread; `done` runs on the UI thread, later.
  virtual void read_clipboard_text(std::function<void(Result<std::optional<std::string>>)> done) = 0;

  // The status-bar icon; the handler runs on the UI thread with the chosen item's id.
  virtual Status set_tray(const TrayConfig& config, std::function<void(const std::string& id)> on_item) = 0;

  // Ends the application with this status (from any thread).
  virtual void exit(int code) = 0;

  // Threads: the UI thread runs every window operation; workers run the asynchronous commands.
  virtual bool on_ui_thread() const = 0;
  virtual void post_to_ui(std::function<void()> task) = 0;
  virtual void spawn(std::function<void()> task) = 0;
  // Calls `check` on the UI thread whenever the pointer may have moved relative to a window: at
  // once when it starts to move or a window moves or appears, then every `period` while it keeps
  // moving. A pointer at rest costs nothing: no timer runs then.
  virtual void watch_pointer(std::chrono::milliseconds period, std::function<void()> check) = 0;

  // Runs `f` on the UI thread and waits for its result (directly when already there).
  template <class F>
  auto run_on_ui(F&& f) -> decltype(f()) {
    using R = decltype(f());
    if (on_ui_thread()) return f();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    post_to_ui([promise, fn = std::forward<F>(f)]() mutable {
      if constexpr (std::is_void_v<R>) {
        fn();
        promise->set_value();
      } else {
        promise->set_value(fn());
      }
    });
    return future.get();
  }
};

// What the core hands the shell at start-up.
struct Handlers {
  std::function<void(App&, Window&, WindowEvent&)> on_window_event;
  std::function<Status(App&)> setup;
  // Answers true when it recognised the command; it then owes exactly one reply.
  std::function<bool(App&, Invocation)> dispatch;
  // On the UI thread when the system asks the program to end (SIGTERM, as at logout); the shell
  // then ends the program as the signal would have.
  std::function<void(App&)> before_termination;
};

}  // namespace norvix::shell
