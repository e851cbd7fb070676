// The headless application: windows, displays and the pointer read from the simulated desktop,
// events recorded, the UI queue run by wait_idle(), and the controls a test drives.
#include "shell/headless/headless.hpp"

#include <cmath>
#include <stdexcept>

#include "shell/headless/window.hpp"
#include "shell/worker_pool.hpp"

namespace norvix::shell::headless {

namespace {

// Checks desktops built in C++, which have not been through apply_desktop_json. Both the
// constructor and set_desktop pass through here before they store anything, so a wrong name throws
// and the stored desktop is not touched.
Desktop checked(Desktop desktop) {
  for (const auto& name : desktop.fail) {
    if (!is_operation(name)) {
      throw std::invalid_argument("headless desktop: `fail` names an unknown operation `" + name + "`");
    }
  }
  return desktop;
}

}  // namespace

// The constructing thread becomes the UI thread, and the methods that test on_ui_thread() return
// an error on any other.
HeadlessApp::HeadlessApp(Desktop desktop)
    : ui_thread_(std::this_thread::get_id()), desktop_(checked(std::move(desktop))) {}

// Spawned tasks hold a raw pointer to this app, so destruction waits for them and runs the UI
// tasks still queued, on the destroying thread.
HeadlessApp::~HeadlessApp() {
  wait_idle();
}

void HeadlessApp::set_window_event_handler(std::function<void(App&, Window&, WindowEvent&)> handler) {
  window_event_handler_ = std::move(handler);
}

// Reads desktop_ without locking; the callers here already hold mutex_.
Status HeadlessApp::check(Operation operation) const {
  if (desktop_.fail.count(operation.name()) != 0) return err(std::string("falha simulada: ") + operation.name());
  return {};
}

// The `holding_monitor` override applies to main alone. Otherwise the first display containing the
// window's top-left corner wins, with right and bottom edges excluded: a 1920-wide display at x 0
// holds x 1919 but not 1920.
std::optional<size_t> HeadlessApp::holding_index(const HeadlessWindow& w) const {
  if (w.label() == "main" && desktop_.holding_monitor) {
    const auto i = *desktop_.holding_monitor;
    if (i && *i < desktop_.monitors.size()) return i;
    return std::nullopt;
  }
  for (size_t i = 0; i < desktop_.monitors.size(); ++i) {
    const Monitor& m = desktop_.monitors[i].monitor;
    // Widened to 64 bits because the difference of two int32_t coordinates can overflow 32 bits.
    const int64_t dx = int64_t{w.position.x} - m.position.x;
    const int64_t dy = int64_t{w.position.y} - m.position.y;
    if (dx >= 0 && dy >= 0 && dx < int64_t{m.size.width} && dy < int64_t{m.size.height}) return i;
  }
  return std::nullopt;
}

// Appends to windows_ without locking, so the caller must hold mutex_. Main takes its geometry
// from the desktop as it stands and ignores the configured size. Other windows have their
// configured size multiplied by the primary display's scale: 300 at 1.5 becomes 450. With no
// primary display the scale is 1.0 and `center` has no effect.
std::shared_ptr<HeadlessWindow> HeadlessApp::make_window(const WindowConfig& config) {
  auto w = std::make_shared<HeadlessWindow>(this, config);
  w->visible = config.visible;
  if (config.label == "main") {
    w->position = desktop_.main.position;
    w->size = desktop_.main.size;
    w->inner_offset = desktop_.main.inner_offset;
  } else {
    double scale = 1.0;
    const Monitor* primary = nullptr;
    for (const auto& m : desktop_.monitors) {
      if (m.primary) {
        primary = &m.monitor;
        scale = m.monitor.scale_factor;
        break;
      }
    }
    w->size = {static_cast<uint32_t>(std::lround(config.width * scale)),
               static_cast<uint32_t>(std::lround(config.height * scale))};
    if (config.center && primary != nullptr) {
      const Rect& wa = primary->work_area;
      // Both sizes are made signed before subtracting, since a window larger than the work area
      // gives a negative offset: (1920 - 2000) / 2 is -40, where unsigned arithmetic would wrap.
      w->position = {wa.position.x + (static_cast<int32_t>(wa.size.width) - static_cast<int32_t>(w->size.width)) / 2,
                     wa.position.y + (static_cast<int32_t>(wa.size.height) - static_cast<int32_t>(w->size.height)) / 2};
    }
  }
  windows_.push_back(w);
  return w;
}

std::shared_ptr<Window> HeadlessApp::get_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  for (const auto& w : windows_) {
    // Destroyed windows stay in windows_ with `exists` false, so a label can occur more than once
    // and the flag has to be tested too.
    if (w->exists && w->label() == label) return w;
  }
  return nullptr;
}

Result<std::shared_ptr<Window>> HeadlessApp::create_window(const WindowConfig& config) {
  if (!on_ui_thread()) return err("window creation outside the UI thread");
  std::lock_guard lock(mutex_);
  if (auto s = check("create_window"); !s) return err(s.error());
  for (const auto& w : windows_) {
    if (w->exists && w->label() == config.label) return err("a window labelled `" + config.label + "` already exists");
  }
  return std::shared_ptr<Window>(make_window(config));
}

// Skips the thread, `fail` and duplicate label tests of create_window, so a desktop that makes
// "create_window" fail can still have its initial windows.
std::shared_ptr<Window> HeadlessApp::create_initial_window(const WindowConfig& config) {
  std::lock_guard lock(mutex_);
  return make_window(config);
}

Result<std::vector<Monitor>> HeadlessApp::available_monitors() {
  if (!on_ui_thread()) return err("display listing outside the UI thread");
  std::lock_guard lock(mutex_);
  if (auto s = check("monitors"); !s) return err(s.error());
  std::vector<Monitor> out;
  for (const auto& m : desktop_.monitors) out.push_back(m.monitor);
  return out;
}

Result<std::optional<Monitor>> HeadlessApp::primary_monitor() {
  if (!on_ui_thread()) return err("display reading outside the UI thread");
  std::lock_guard lock(mutex_);
  if (auto s = check("primary_monitor"); !s) return err(s.error());
  for (const auto& m : desktop_.monitors) {
    if (m.primary) return std::optional<Monitor>(m.monitor);
  }
  // No display marked primary is a success with an empty value, distinct from the simulated
  // failure above.
  return std::optional<Monitor>{};
}

Result<PointerPosition> HeadlessApp::cursor_position() {
  if (!on_ui_thread()) return err("pointer reading outside the UI thread");
  std::lock_guard lock(mutex_);
  if (auto s = check("pointer"); !s) return err(s.error());
  return desktop_.pointer;
}

Status HeadlessApp::emit(std::string_view event, const json::Value& payload) {
  return emit_to({}, event, payload);
}

void HeadlessApp::read_clipboard_text(std::function<void(Result<std::optional<std::string>>)> done) {
  Result<std::optional<std::string>> text = std::optional<std::string>{};
  {
    std::lock_guard lock(mutex_);
    if (auto s = check("clipboard"); !s)
      text = err(s.error());
    else
      text = desktop_.clipboard_text;
  }
  // Success and failure both reach `done` through the UI queue, so it never runs inside this call.
  // The lock is released first because post_to_ui takes mutex_ itself.
  post_to_ui([done = std::move(done), text = std::move(text)]() mutable { done(std::move(text)); });
}

Status HeadlessApp::restore_previous_focus() {
  std::lock_guard lock(mutex_);
  ++focus_restores_;
  // Each call replaces the previous snapshot, so it tells which windows were still showing at the
  // latest restore. Minimized windows are left out, as minimize() clears `visible`.
  visible_at_last_focus_restore_.clear();
  for (const auto& w : windows_) {
    if (w->exists && w->visible) visible_at_last_focus_restore_.push_back(w->label());
  }
  return {};
}

std::vector<std::string> HeadlessApp::visible_at_last_focus_restore() const {
  std::lock_guard lock(mutex_);
  return visible_at_last_focus_restore_;
}

size_t HeadlessApp::focus_restores() const {
  std::lock_guard lock(mutex_);
  return focus_restores_;
}

// An empty label: every window. With pages served, the bridge decides which pages receive it, as
// the toolkit's backend does; without, every window's is taken to listen.
Status HeadlessApp::emit_to(std::string_view label, std::string_view event, const json::Value& payload) {
  std::lock_guard lock(mutex_);
  if (auto s = check("emit"); !s) return s;
  if (bridge_) {
    // The payload is serialized now, but the pages are collected when the task runs, so a window
    // created or closed in between is judged by its state at delivery.
    auto deliver = [this, label = std::string(label), event = std::string(event),
                    text = std::make_shared<const std::string>(json::dump_compact(payload))] {
      std::vector<const bridge::Page*> pages;
      {
        // The lock covers only the collecting. The page pointers stay usable after it because
        // closing a window flags it and does not erase it, and growth of windows_ moves
        // shared_ptrs, not windows.
        std::lock_guard lock(mutex_);
        for (const auto& w : windows_) {
          if (w->exists) pages.push_back(&w->page);
        }
      }
      record(bridge_->deliver(pages, label, event, text));
    };
    // Queued directly, not through post_to_ui, because mutex_ is already held here.
    ui_queue_.emplace_back(std::move(deliver));
    wake_.notify_all();
    return {};
  }
  // Recorded at once, without the UI queue. A label that matches no living window records nothing
  // and is still a success.
  for (const auto& w : windows_) {
    if (w->exists && (label.empty() || w->label() == label))
      events_.push_back({std::string(event), w->label(), payload, {}});
  }
  return {};
}

Status HeadlessApp::set_tray(const TrayConfig& config, std::function<void(const std::string& id)> on_item) {
  std::lock_guard lock(mutex_);
  if (auto s = check("tray"); !s) return s;
  tray_ = config;
  tray_handler_ = std::move(on_item);
  return {};
}

void HeadlessApp::exit(int code) {
  std::lock_guard lock(mutex_);
  // The first code stays: exit(0) followed by exit(3) reports 0. The code is only recorded and the
  // process goes on.
  if (!exit_code_) exit_code_ = code;
}

bool HeadlessApp::on_ui_thread() const {
  return std::this_thread::get_id() == ui_thread_;
}

void HeadlessApp::post_to_ui(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  ui_queue_.push_back(std::move(task));
  wake_.notify_all();
}

void HeadlessApp::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    // Counted before the pool gets the task; otherwise wait_idle() could see zero and return while
    // the task was still on its way.
    ++in_flight_;
  }
  WorkerPool::shared().spawn([this, task = std::move(task)] {
    // Done in a destructor so that the count also drops when an exception unwinds out of task().
    struct Done {
      HeadlessApp* app;
      // Notified under the lock: once it is released the waiter may destroy the app.
      ~Done() {
        std::lock_guard lock(app->mutex_);
        --app->in_flight_;
        app->wake_.notify_all();
      }
    } done{this};
    task();
  });
}

// The period is ignored: no timer runs, and the checks wait for pointer_may_have_moved().
void HeadlessApp::watch_pointer(std::chrono::milliseconds /*period*/, std::function<void()> check) {
  std::lock_guard lock(mutex_);
  pointer_checks_.push_back(std::move(check));
}

// Each check runs without the lock, since it may call methods that take mutex_, such as
// cursor_position(). The size is read again every round, so a check registered by another one runs
// in the same pass.
void HeadlessApp::pointer_may_have_moved() {
  for (size_t i = 0;; ++i) {
    std::function<void()>* check = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (i >= pointer_checks_.size()) return;
      check = &pointer_checks_[i];
    }
    (*check)();
  }
}

// Runs queued tasks on the calling thread until the queue is empty and no spawned task is in
// flight. Both are tested under one lock, and a spawned task posts its results before its count
// drops, so they are run before this returns. Calling it from a spawned task would wait for that
// task itself.
void HeadlessApp::wait_idle() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!ui_queue_.empty()) {
      // Taken off the queue before unlocking, because the task may post more work or enter this
      // loop again.
      auto task = std::move(ui_queue_.front());
      ui_queue_.pop_front();
      lock.unlock();
      task();
      lock.lock();
      continue;
    }
    if (in_flight_ == 0) return;
    wake_.wait(lock);
  }
}

void HeadlessApp::run_ui_tasks() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    // Takes only what is queued now: tasks posted by these tasks wait for the next call, and
    // spawned work is not waited for. This lets a test stop between steps that wait_idle() would
    // run through.
    tasks.swap(ui_queue_);
  }
  for (auto& task : tasks) task();
}

Desktop HeadlessApp::desktop() const {
  std::lock_guard lock(mutex_);
  return desktop_;
}

void HeadlessApp::set_desktop(Desktop desktop) {
  // Validated before the lock is taken and before desktop_ changes.
  desktop = checked(std::move(desktop));
  std::lock_guard lock(mutex_);
  desktop_ = std::move(desktop);
  place_main();
}

Status HeadlessApp::patch_desktop(const json::Value& patch) {
  Desktop d = desktop();
  if (auto s = apply_desktop_json(d, patch); !s) return s;
  std::lock_guard lock(mutex_);
  desktop_ = std::move(d);
  // Main is put back only when the patch names it, so changing just the pointer keeps a position
  // main was moved to. set_desktop() always puts it back.
  if (patch.contains("main")) place_main();
  return {};
}

void HeadlessApp::place_main() {
  for (auto& w : windows_) {
    if (w->exists && w->label() == "main") {
      w->position = desktop_.main.position;
      w->size = desktop_.main.size;
      w->inner_offset = desktop_.main.inner_offset;
    }
  }
}

// True means that the window was found, even if the handler kept it open. The handler runs twice
// at most, both times without the lock: first with CloseRequested, which it can veto, then with
// Destroyed.
bool HeadlessApp::request_close(std::string_view label) {
  auto window = std::dynamic_pointer_cast<HeadlessWindow>(get_window(label));
  if (!window) return false;
  bool prevented = false;
  WindowEvent event;
  event.kind = WindowEvent::Kind::CloseRequested;
  // Refers to a local variable, so it must be called before the handler returns.
  event.prevent_close = [&prevented] { prevented = true; };
  if (window_event_handler_) window_event_handler_(*this, *window, event);
  if (prevented) return true;
  {
    std::lock_guard lock(mutex_);
    // Cleared before Destroyed is sent, so a handler that looks the label up no longer finds this
    // window and may create a new one under it.
    window->exists = false;
    window->visible = false;
    window->focused = false;
  }
  if (bridge_) bridge_->document_ended(window->page);
  WindowEvent destroyed;
  destroyed.kind = WindowEvent::Kind::Destroyed;
  if (window_event_handler_) window_event_handler_(*this, *window, destroyed);
  return true;
}

bool HeadlessApp::minimize(std::string_view label) {
  auto window = std::dynamic_pointer_cast<HeadlessWindow>(get_window(label));
  if (!window) return false;
  std::lock_guard lock(mutex_);
  window->minimized = true;
  window->visible = false;
  window->focused = false;
  return true;
}

bool HeadlessApp::choose_tray_item(const std::string& id) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mutex_);
    // Copied so that it runs without the lock and survives a set_tray() call made from inside it.
    // The id is passed on without comparing it with the tray's items.
    handler = tray_handler_;
  }
  if (!handler) return false;
  handler(id);
  return true;
}

std::optional<TrayConfig> HeadlessApp::tray() const {
  std::lock_guard lock(mutex_);
  return tray_;
}

std::optional<int> HeadlessApp::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

std::vector<EmittedEvent> HeadlessApp::take_events() {
  std::lock_guard lock(mutex_);
  std::vector<EmittedEvent> out;
  // The swap empties the record, so each event is handed out once and the next call starts from
  // here.
  out.swap(events_);
  return out;
}

json::Value HeadlessApp::windows_state() const {
  std::lock_guard lock(mutex_);
  json::Value out = json::Value::object();
  for (const auto& w : windows_) {
    // A re-created window replaces the destroyed one of the same label.
    if (!w->exists && out.contains(w->label())) continue;
    json::Value s = json::Value::object();
    s["exists"] = w->exists;
    s["visible"] = w->visible;
    s["minimized"] = w->minimized;
    s["focused"] = w->focused;
    s["x"] = w->position.x;
    s["y"] = w->position.y;
    s["width"] = w->size.width;
    s["height"] = w->size.height;
    s["ignore_cursor"] = w->ignore_cursor;
    s["all_workspaces"] = w->all_workspaces;
    out[w->label()] = std::move(s);
  }
  return out;
}

}  // namespace norvix::shell::headless
