#pragma once
// The shell held in memory: windows, displays and the pointer are plain values, events are
// recorded instead of delivered, and every reading or operation can be told to fail. The UI
// thread is the thread that created the application; it runs posted tasks in wait_idle().
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shell/bridge.hpp"
#include "shell/headless/desktop.hpp"
#include "shell/shell.hpp"

namespace norvix::shell::headless {

struct EmittedEvent {
  std::string event;
  std::string window;  // the receiving window
  json::Value payload;
  std::string script;  // what the page was handed, when pages are served
};

class HeadlessWindow;

class HeadlessApp final : public App {
 public:
  // Throws std::invalid_argument when the desktop's `fail` names an unknown operation.
  explicit HeadlessApp(Desktop desktop = Desktop::defaults());
  ~HeadlessApp() override;

  void set_window_event_handler(std::function<void(App&, Window&, WindowEvent&)> handler);

  // App
  std::shared_ptr<Window> get_window(std::string_view label) override;
  Result<std::shared_ptr<Window>> create_window(const WindowConfig& config) override;
  Result<std::vector<Monitor>> available_monitors() override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Result<PointerPosition> cursor_position() override;
  Status emit(std::string_view event, const json::Value& payload) override;
  Status restore_previous_focus() override;
  // Answers the desktop's clipboard text from the UI queue, as the toolkit answers later.
  void read_clipboard_text(std::function<void(Result<std::optional<std::string>>)> done) override;
  Status emit_to(std::string_view label, std::string_view event, const json::Value& payload) override;
  // With pages served, held by the bridge until the window's page listens; without, recorded as
  // emit_to is.
  Status emit_to_when_listening(std::string_view label, std::string_view event, const json::Value& payload) override;
  Status set_tray(const TrayConfig& config, std::function<void(const std::string& id)> on_item) override;
  void exit(int code) override;
  bool on_ui_thread() const override;
  void post_to_ui(std::function<void()> task) override;
  void spawn(std::function<void()> task) override;
  // Kept, never run by itself: pointer_may_have_moved() runs the checks.
  void watch_pointer(std::chrono::milliseconds period, std::function<void()> check) override;

  // Controls of the simulation (UI thread).
  // The description's windows: created whatever the fail list says.
  std::shared_ptr<Window> create_initial_window(const WindowConfig& config);
  Desktop desktop() const;
  // Replaces the whole desktop; `main` takes its geometry. Throws std::invalid_argument when
  // `fail` names an unknown operation, and then changes nothing.
  void set_desktop(Desktop desktop);
  Status patch_desktop(const json::Value& patch);
  // A close request as the window system sends it; false when the window does not exist.
  bool request_close(std::string_view label);
  // Minimises and hides, as a user would; false when the window does not exist.
  bool minimize(std::string_view label);
  // Chooses a status-bar item; false when no status-bar icon was set.
  bool choose_tray_item(const std::string& id);
  std::optional<TrayConfig> tray() const;
  std::optional<int> exit_code() const;
  std::vector<EmittedEvent> take_events();
  // Runs every pointer check once, in the order they were started.
  void pointer_may_have_moved();
  // How often the focus was given back to the window before ours.
  size_t focus_restores() const;
  // The labels of the windows that were visible when the focus was last given back.
  std::vector<std::string> visible_at_last_focus_restore() const;
  // Runs posted UI tasks until no spawned task is left and nothing is queued.
  void wait_idle();
  // Runs the UI tasks posted so far, without waiting for spawned ones.
  void run_ui_tasks();
  // {LABEL: {"exists","visible","minimized","focused","x","y","width","height","ignore_cursor",
  // "all_workspaces"}} for every window ever created, physical outer position and size.
  json::Value windows_state() const;

  // Pages: each window shows our page, and a test speaks for its script through the real bridge,
  // which from then on also decides which pages an event goes to (recorded above with the script
  // each was handed). UI thread.
  void serve_pages(const AccessTable& access, std::function<bool(App&, Invocation)> dispatch);
  // The key the page of `label` sends; empty when there is no such window.
  std::string page_key(std::string_view label);
  // The script the toolkit's backend injects into that page; empty when there is no such window.
  std::string page_script(std::string_view label);
  // Posts a message from the page of `label` (nullopt: a value that is not a text), runs until
  // idle, and answers the reply's text, or nullopt when the bridge gave none.
  std::optional<std::string> post_message(std::string_view label, std::optional<std::string> text);
  // Fetches a kept text as that page would; nullopt when refused.
  std::optional<std::string> fetch_reply(std::string_view label, std::string_view token);
  // The picture behind an address a page was handed (its path's last part), as a page would get it.
  std::optional<previews::Picture> fetch_picture(std::string_view token);
  // The page of `label` loads again: a new document, without listeners.
  void reload_page(std::string_view label);
  bool page_listens_to(std::string_view label, const std::string& event);
  // Texts kept for pages to fetch; pictures kept for them.
  size_t kept_replies() const;
  size_t kept_pictures() const;

 private:
  friend class HeadlessWindow;
  Status check(Operation operation) const;                                  // caller holds mutex_
  std::optional<size_t> holding_index(const HeadlessWindow& w) const;       // caller holds mutex_
  std::shared_ptr<HeadlessWindow> make_window(const WindowConfig& config);  // caller holds mutex_
  void place_main();  // main takes the desktop's geometry; caller holds mutex_
  std::shared_ptr<HeadlessWindow> live_window(std::string_view label);
  void record(std::vector<bridge::Delivery> deliveries);  // takes mutex_

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread::id ui_thread_;
  Desktop desktop_;
  std::vector<std::shared_ptr<HeadlessWindow>> windows_;  // creation order, destroyed ones kept
  std::vector<EmittedEvent> events_;
  std::deque<std::function<void()>> ui_queue_;
  std::deque<std::function<void()>> pointer_checks_;  // a deque: a check may start another
  size_t in_flight_ = 0;
  std::optional<TrayConfig> tray_;
  std::function<void(const std::string&)> tray_handler_;
  std::function<void(App&, Window&, WindowEvent&)> window_event_handler_;
  std::optional<int> exit_code_;
  size_t focus_restores_ = 0;
  std::vector<std::string> visible_at_last_focus_restore_;
  std::unique_ptr<bridge::Bridge> bridge_;
};

}  // namespace norvix::shell::headless
