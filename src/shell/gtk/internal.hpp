#pragma once
// What the GTK backend's files share: the scheme, the X11 helpers, the window and the application.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/backend.hpp"
#include "shell/bridge.hpp"

namespace norvix::shell::gtk {

// Our own pages are served on this scheme, at bridge::kOrigin; nothing else may load in a dock window.
inline constexpr const char* kScheme = "norvix";
using bridge::kOrigin;

// The log target of every message from the shell.
inline constexpr const char* kLogTarget = "app_lib::shell";

inline bool is_our_page(const char* uri) {
  return uri != nullptr && bridge::is_our_page(uri);
}

// A timestamp the window manager accepts for focus changes that no input event started.
guint32 x11_server_time(GdkWindow* window);

// XInput 2 on the display's root window: the extension's opcode (-1 without it), raw pointer
// motion on or off, and whether an event is raw motion.
int x11_input_opcode(GdkDisplay* display);
void x11_select_raw_motion(GdkDisplay* display, bool on);
bool x11_is_raw_motion(const GdkXEvent* event, int opcode);

// Calls `check` when the pointer may have moved: at once when raw motion arrives (or a slow
// reading at rest finds it moved, as after a warp), then every period while it keeps moving;
// back at rest, no timer but the slow reading runs. UI thread only; lives as long as the process.
class PointerWatcher {
 public:
  PointerWatcher(guint period_ms, std::function<void()> check);
  // A window moved or appeared under the pointer.
  void window_changed();
  // While `check` runs: the reading it was called for (logical pixels), so that it need not ask
  // the X server again.
  std::optional<std::pair<double, double>> reading() const;

 private:
  static gboolean on_tick(gpointer self);
  static GdkFilterReturn on_event(GdkXEvent* event, GdkEvent*, gpointer self);
  gboolean tick();
  bool read_moved();
  void start_moving();
  void rest();
  void check();

  guint period_ms_;
  std::function<void()> check_;
  GdkDisplay* display_;
  int opcode_;
  guint timer_ = 0;
  bool moving_ = false;
  int still_ticks_ = 0;
  bool checking_ = false;
  double x_ = -1;
  double y_ = -1;
};

// The window outside ours that had the keyboard focus last, followed from the window manager's
// active window (or, with no window manager, the X input focus) from start-up on. UI thread only.
void x11_track_focus();
// Gives the focus back to it while one of our windows holds the focus; false when nothing was done.
bool x11_restore_previous_focus();

// A display as the shell reports it, in physical pixels.
Monitor monitor_from(GdkMonitor* monitor);

class ShellApp;

class ShellWindow final : public Window {
 public:
  ShellWindow(ShellApp& app, WindowConfig config);
  ~ShellWindow() override;

  const std::string& label() const override { return config_.label; }
  Status show() override;
  Status hide() override;
  Status unminimize() override;
  Status set_focus() override;
  Result<bool> is_visible() override;
  Result<bool> is_minimized() override;
  Status set_position(Position physical) override;
  Result<Position> outer_position() override;
  Result<Size> outer_size() override;
  Result<Position> inner_position() override;
  Result<Size> inner_size() override;
  Result<double> scale_factor() override;
  Result<std::optional<Monitor>> current_monitor() override;
  Status set_visible_on_all_workspaces(bool on) override;
  Status set_ignore_cursor_events(bool ignore) override;
  Status start_dragging() override;

  // UI thread only.
  void build(WebKitWebView* related);
  // Loads the window's page once; later calls do nothing.
  void load();
  WebKitWebView* view() const { return view_; }
  GtkWindow* gtk_window() const { return window_; }
  const WindowConfig& config() const { return config_; }
  ShellApp& app() { return app_; }
  // The bridge's side of the window's top-level page (its key, document and listeners).
  bridge::Page& page() { return page_; }
  const bridge::Page& page() const { return page_; }
  // The page's document ended (a new load, its process's end, the window's close).
  void document_ended();
  void forget_widgets();
  // The page's web process ended without being asked to: the page is reloaded, later and later
  // while it keeps ending.
  void web_process_ended();

 private:
  // Runs `op` on the UI thread on the live window, or fails when the window is gone.
  template <class T, class F>
  Result<T> on_window(F&& op);

  ShellApp& app_;
  WindowConfig config_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  bridge::Page page_;
  std::optional<Position> origin_;  // logical root coordinates of the content area
  bool loaded_ = false;             // the page has been asked for
  guint reload_timer_ = 0;          // a reload waiting for its delay
  int crashes_ = 0;                 // ends of the web process, each within a minute of the reload before it
  gint64 last_reload_ = 0;          // monotonic microseconds
  bool sticky_ = false;             // kept on every desktop, also after a hide
  void reload_page();
};

class ShellApp final : public App {
 public:
  ShellApp(const AppDescription& description, Handlers handlers);
  ~ShellApp() override;

  std::shared_ptr<Window> get_window(std::string_view label) override;
  Result<std::shared_ptr<Window>> create_window(const WindowConfig& config) override;
  Result<std::vector<Monitor>> available_monitors() override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Result<PointerPosition> cursor_position() override;
  Status emit(std::string_view event, const json::Value& payload) override;
  Status restore_previous_focus() override;
  void read_clipboard_text(std::function<void(Result<std::optional<std::string>>)> done) override;
  Status emit_to(std::string_view label, std::string_view event, const json::Value& payload) override;
  Status emit_to_when_listening(std::string_view label, std::string_view event, const json::Value& payload) override;
  Status emit_json(std::string_view event, std::string payload) override;
  Status set_tray(const TrayConfig& config, std::function<void(const std::string& id)> on_item) override;
  void exit(int code) override;
  bool on_ui_thread() const override { return std::this_thread::get_id() == ui_thread_; }
  void post_to_ui(std::function<void()> task) override;
  void spawn(std::function<void()> task) override;
  void watch_pointer(std::chrono::milliseconds period, std::function<void()> check) override;

  // Builds the web context; fails when the toolkit cannot start.
  Status init();
  int run_loop();

  const AppDescription& description() const { return description_; }
  const Handlers& handlers() const { return handlers_; }
  bridge::Bridge& page_bridge() { return bridge_; }
  WebKitWebContext* web_context() const { return context_; }
  WebKitSettings* web_settings() const { return settings_; }
  bool automation() const { return automation_; }
  GdkPixbuf* icon() const { return icon_; }

  // UI thread only.
  std::shared_ptr<ShellWindow> window_for(const std::string& label);
  void window_destroyed(ShellWindow& window);
  void handle_message(ShellWindow& window, JSCValue* value, WebKitScriptMessageReply* reply);
  void serve(WebKitURISchemeRequest* request);
  WebKitWebView* automation_view();
  // A page finished loading: the deferred pages of hidden windows start.
  void page_loaded();
  // A window moved or was shown: the pointer may now be somewhere else within it.
  void window_changed();
  // With NORVIX_IPC_TRACE set (benchmarks): one line per command call and reply, monotonic nanoseconds.
  void trace(const char* what, const std::string& command, const std::string& label);

 private:
  void serve_reply(WebKitURISchemeRequest* request, std::string_view token);
  void serve_picture(WebKitURISchemeRequest* request, std::string_view token);
  void create_initial_windows();
  Result<std::shared_ptr<ShellWindow>> make_window(const WindowConfig& config, bool show_now, bool load_now);
  // Delivers to the listening pages of the window `label` (of every window when empty), on the UI thread.
  // `payload` is compact JSON text.
  void deliver(std::string label, std::string event, std::string payload);
  // Runs each script in the window whose page it is for. UI thread.
  void run(const std::vector<bridge::Delivery>& deliveries);

  const AppDescription& description_;
  Handlers handlers_;
  bridge::Bridge bridge_;
  std::thread::id ui_thread_;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  GdkPixbuf* icon_ = nullptr;
  bool automation_ = false;
  std::vector<std::shared_ptr<ShellWindow>> windows_;  // creation order
  std::vector<std::weak_ptr<ShellWindow>> deferred_loads_;
  std::atomic<int> exit_code_{0};
  struct Tray {
    GObject* indicator = nullptr;  // AppIndicator
    GtkWidget* menu = nullptr;
    std::function<void(const std::string&)> on_item;
    std::vector<std::unique_ptr<std::string>> ids;
  };
  std::unique_ptr<Tray> tray_;
  std::vector<std::unique_ptr<PointerWatcher>> pointer_watchers_;
  std::FILE* trace_ = nullptr;
};

// Pixels of the description's icon as a pixbuf (nullptr when there is none).
GdkPixbuf* pixbuf_from_rgba(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);

}  // namespace norvix::shell::gtk
