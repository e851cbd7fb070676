#include "shell/headless/headless.hpp"

#include "shell/bridge_script.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "shell/worker_pool.hpp"

namespace norvix::shell::headless {

// ---------------------------------------------------------------- desktop

Desktop Desktop::defaults() {
  Desktop d;
  DesktopMonitor m;
  m.monitor.name = "Headless";
  m.monitor.position = {0, 0};
  m.monitor.size = {1920, 1080};
  m.monitor.work_area = {{0, 0}, {1920, 1080}};
  m.monitor.scale_factor = 1.0;
  m.primary = true;
  d.monitors.push_back(m);
  return d;
}

namespace {

struct BadValue {
  std::string message;
};

[[noreturn]] void bad(const std::string& where, const std::string& expected) {
  throw BadValue{"desktop: `" + where + "` must be " + expected};
}

int32_t get_i32(const json::Value& v, const std::string& where) {
  if (!v.is_number_integer()) bad(where, "an integer");
  const auto x = v.get<int64_t>();
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    bad(where, "a 32-bit integer");
  }
  if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) {
    bad(where, "a 32-bit integer");
  }
  return static_cast<int32_t>(x);
}

uint32_t get_u32(const json::Value& v, const std::string& where) {
  if (!v.is_number_unsigned() || v.get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
    bad(where, "an unsigned 32-bit integer");
  }
  return static_cast<uint32_t>(v.get<uint64_t>());
}

double get_f64(const json::Value& v, const std::string& where) {
  if (!v.is_number()) bad(where, "a number");
  return v.get<double>();
}

const json::Value* member(const json::Value& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

DesktopMonitor read_monitor(const json::Value& v, const std::string& where) {
  if (!v.is_object()) bad(where, "an object");
  DesktopMonitor m;
  m.monitor.name = std::nullopt;
  if (auto* n = member(v, "name"); n != nullptr && !n->is_null()) {
    if (!n->is_string()) bad(where + ".name", "a string or null");
    m.monitor.name = n->get<std::string>();
  }
  if (auto* x = member(v, "x")) m.monitor.position.x = get_i32(*x, where + ".x");
  if (auto* y = member(v, "y")) m.monitor.position.y = get_i32(*y, where + ".y");
  m.monitor.size = {1920, 1080};
  if (auto* w = member(v, "width")) m.monitor.size.width = get_u32(*w, where + ".width");
  if (auto* h = member(v, "height")) m.monitor.size.height = get_u32(*h, where + ".height");
  m.monitor.work_area = {m.monitor.position, m.monitor.size};
  if (auto* wa = member(v, "work_area")) {
    if (!wa->is_array() || wa->size() != 4) bad(where + ".work_area", "[x, y, width, height]");
    m.monitor.work_area = {{get_i32((*wa)[0], where + ".work_area[0]"), get_i32((*wa)[1], where + ".work_area[1]")},
                           {get_u32((*wa)[2], where + ".work_area[2]"), get_u32((*wa)[3], where + ".work_area[3]")}};
  }
  if (auto* s = member(v, "scale")) m.monitor.scale_factor = get_f64(*s, where + ".scale");
  if (auto* p = member(v, "primary")) {
    if (!p->is_boolean()) bad(where + ".primary", "a boolean");
    m.primary = p->get<bool>();
  }
  return m;
}

Position read_pair(const json::Value& v, const std::string& where) {
  if (!v.is_array() || v.size() != 2) bad(where, "[x, y]");
  return {get_i32(v[0], where + "[0]"), get_i32(v[1], where + "[1]")};
}

}  // namespace

Status apply_desktop_json(Desktop& desktop, const json::Value& patch) {
  if (!patch.is_object()) return err("desktop: expected an object");
  Desktop next = desktop;
  try {
    for (const auto& [key, v] : patch.items()) {
      if (key == "monitors") {
        if (!v.is_array()) bad("monitors", "an array");
        next.monitors.clear();
        for (size_t i = 0; i < v.size(); ++i)
          next.monitors.push_back(read_monitor(v[i], "monitors[" + std::to_string(i) + "]"));
      } else if (key == "pointer") {
        if (!v.is_array() || v.size() != 2) bad("pointer", "[x, y]");
        next.pointer = {get_f64(v[0], "pointer[0]"), get_f64(v[1], "pointer[1]")};
      } else if (key == "holding_monitor") {
        if (v.is_null()) {
          next.holding_monitor = std::optional<size_t>{};
        } else {
          if (!v.is_number_unsigned()) bad("holding_monitor", "an index or null");
          next.holding_monitor = std::optional<size_t>{static_cast<size_t>(v.get<uint64_t>())};
        }
      } else if (key == "main") {
        if (!v.is_object()) bad("main", "an object");
        MainGeometry g;
        if (auto* x = member(v, "x")) g.position.x = get_i32(*x, "main.x");
        if (auto* y = member(v, "y")) g.position.y = get_i32(*y, "main.y");
        if (auto* w = member(v, "width")) g.size.width = get_u32(*w, "main.width");
        if (auto* h = member(v, "height")) g.size.height = get_u32(*h, "main.height");
        if (auto* o = member(v, "inner_offset")) g.inner_offset = read_pair(*o, "main.inner_offset");
        next.main = g;
      } else if (key == "clipboard") {
        if (v.is_null()) {
          next.clipboard_text.reset();
        } else {
          if (!v.is_string()) bad("clipboard", "a text or null");
          next.clipboard_text = v.get<std::string>();
        }
      } else if (key == "fail") {
        if (!v.is_array()) bad("fail", "an array of operation names");
        next.fail.clear();
        for (const auto& name : v) {
          if (!name.is_string()) bad("fail", "an array of operation names");
          if (!is_operation(name.get<std::string>())) {
            throw BadValue{"desktop: `fail` names an unknown operation `" + name.get<std::string>() + "`"};
          }
          next.fail.insert(name.get<std::string>());
        }
      } else {
        throw BadValue{"desktop: unknown key `" + key + "`"};
      }
    }
  } catch (const BadValue& e) {
    return err(e.message);
  }
  desktop = std::move(next);
  return {};
}

// ---------------------------------------------------------------- windows

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(HeadlessApp* app, WindowConfig config) : app_(app), config_(std::move(config)), page(config_.label) {}

  const std::string& label() const override { return config_.label; }

  Status show() override {
    return op("show", [&] {
      visible = true;
      return Status{};
    });
  }
  Status hide() override {
    return op("hide", [&] {
      visible = false;
      focused = false;
      return Status{};
    });
  }
  Status unminimize() override {
    return op("unminimize", [&] {
      minimized = false;
      return Status{};
    });
  }
  Status set_focus() override {
    return op("focus", [&] {
      for (auto& w : app_->windows_) w->focused = false;
      focused = true;
      return Status{};
    });
  }
  Result<bool> is_visible() override {
    return op("is_visible", [&] { return Result<bool>(visible); });
  }
  Result<bool> is_minimized() override {
    return op("is_minimized", [&] { return Result<bool>(minimized); });
  }
  Status set_position(Position physical) override {
    return op("move", [&] {
      position = physical;
      return Status{};
    });
  }
  Result<Position> outer_position() override {
    return op("outer_position", [&] { return Result<Position>(position); });
  }
  Result<Size> outer_size() override {
    return op("outer_size", [&] { return Result<Size>(size); });
  }
  Result<Position> inner_position() override {
    return op("inner_position", [&] {
      return Result<Position>(Position{position.x + inner_offset.x, position.y + inner_offset.y});
    });
  }
  Result<Size> inner_size() override {
    return op("inner_size", [&] { return Result<Size>(size); });
  }
  Result<double> scale_factor() override {
    return op("scale_factor", [&] {
      const auto i = app_->holding_index(*this);
      return Result<double>(i ? app_->desktop_.monitors[*i].monitor.scale_factor : 1.0);
    });
  }
  Result<std::optional<Monitor>> current_monitor() override {
    return op("current_monitor", [&] {
      const auto i = app_->holding_index(*this);
      return Result<std::optional<Monitor>>(i ? std::optional<Monitor>(app_->desktop_.monitors[*i].monitor)
                                              : std::nullopt);
    });
  }
  Status set_visible_on_all_workspaces(bool on) override {
    return op("set_visible_on_all_workspaces", [&] {
      all_workspaces = on;
      return Status{};
    });
  }
  Status set_ignore_cursor_events(bool ignore) override {
    return op("set_ignore_cursor_events", [&] {
      ignore_cursor = ignore;
      return Status{};
    });
  }
  Status start_dragging() override {
    return op("start_dragging", [&] { return Status{}; });
  }

  // State, guarded by the application's mutex.
  bool exists = true;
  bool visible = false;
  bool minimized = false;
  bool focused = false;
  Position position;
  Size size;
  Position inner_offset;
  bool ignore_cursor = false;
  bool all_workspaces = false;

  const WindowConfig& config() const { return config_; }

 private:
  template <class F>
  auto op(Operation name, F&& body) -> decltype(body()) {
    if (!app_->on_ui_thread()) return err(std::string("window operation `") + name.name() + "` outside the UI thread");
    std::lock_guard lock(app_->mutex_);
    if (!exists) return err("the window `" + config_.label + "` was destroyed");
    if (auto s = app_->check(name); !s) return err(s.error());
    return body();
  }

  HeadlessApp* app_;
  WindowConfig config_;

 public:
  bridge::Page page;  // UI thread
};

// ---------------------------------------------------------------- application

namespace {

Desktop checked(Desktop desktop) {
  for (const auto& name : desktop.fail) {
    if (!is_operation(name)) {
      throw std::invalid_argument("headless desktop: `fail` names an unknown operation `" + name + "`");
    }
  }
  return desktop;
}

}  // namespace

HeadlessApp::HeadlessApp(Desktop desktop)
    : ui_thread_(std::this_thread::get_id()), desktop_(checked(std::move(desktop))) {}

HeadlessApp::~HeadlessApp() {
  wait_idle();
}

void HeadlessApp::set_window_event_handler(std::function<void(App&, Window&, WindowEvent&)> handler) {
  window_event_handler_ = std::move(handler);
}

Status HeadlessApp::check(Operation operation) const {
  if (desktop_.fail.count(operation.name()) != 0) return err(std::string("falha simulada: ") + operation.name());
  return {};
}

std::optional<size_t> HeadlessApp::holding_index(const HeadlessWindow& w) const {
  if (w.label() == "main" && desktop_.holding_monitor) {
    const auto i = *desktop_.holding_monitor;
    if (i && *i < desktop_.monitors.size()) return i;
    return std::nullopt;
  }
  for (size_t i = 0; i < desktop_.monitors.size(); ++i) {
    const Monitor& m = desktop_.monitors[i].monitor;
    const int64_t dx = int64_t{w.position.x} - m.position.x;
    const int64_t dy = int64_t{w.position.y} - m.position.y;
    if (dx >= 0 && dy >= 0 && dx < int64_t{m.size.width} && dy < int64_t{m.size.height}) return i;
  }
  return std::nullopt;
}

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
  post_to_ui([done = std::move(done), text = std::move(text)]() mutable { done(std::move(text)); });
}

Status HeadlessApp::restore_previous_focus() {
  std::lock_guard lock(mutex_);
  ++focus_restores_;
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
    auto deliver = [this, label = std::string(label), event = std::string(event), payload] {
      std::vector<const bridge::Page*> pages;
      {
        std::lock_guard lock(mutex_);
        for (const auto& w : windows_) {
          if (w->exists) pages.push_back(&w->page);
        }
      }
      const auto text = std::make_shared<const std::string>(json::dump_compact(payload));
      auto deliveries = bridge_->deliver(pages, label, event, text);
      std::lock_guard lock(mutex_);
      for (auto& delivery : deliveries) {
        events_.push_back({event, delivery.page->label(), payload, std::move(delivery.script)});
      }
    };
    ui_queue_.emplace_back(std::move(deliver));
    wake_.notify_all();
    return {};
  }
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
    ++in_flight_;
  }
  WorkerPool::shared().spawn([this, task = std::move(task)] {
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

void HeadlessApp::watch_pointer(std::chrono::milliseconds /*period*/, std::function<void()> check) {
  std::lock_guard lock(mutex_);
  pointer_checks_.push_back(std::move(check));
}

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

void HeadlessApp::wait_idle() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!ui_queue_.empty()) {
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
    tasks.swap(ui_queue_);
  }
  for (auto& task : tasks) task();
}

Desktop HeadlessApp::desktop() const {
  std::lock_guard lock(mutex_);
  return desktop_;
}

void HeadlessApp::set_desktop(Desktop desktop) {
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

bool HeadlessApp::request_close(std::string_view label) {
  auto window = std::dynamic_pointer_cast<HeadlessWindow>(get_window(label));
  if (!window) return false;
  bool prevented = false;
  WindowEvent event;
  event.kind = WindowEvent::Kind::CloseRequested;
  event.prevent_close = [&prevented] { prevented = true; };
  if (window_event_handler_) window_event_handler_(*this, *window, event);
  if (prevented) return true;
  {
    std::lock_guard lock(mutex_);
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

// ---------------------------------------------------------------- pages

void HeadlessApp::serve_pages(const AccessTable& access, std::function<bool(App&, Invocation)> dispatch) {
  bridge_ = std::make_unique<bridge::Bridge>(access, std::move(dispatch));
}

std::shared_ptr<HeadlessWindow> HeadlessApp::live_window(std::string_view label) {
  return std::dynamic_pointer_cast<HeadlessWindow>(get_window(label));
}

std::string HeadlessApp::page_key(std::string_view label) {
  auto window = live_window(label);
  return window ? window->page.key() : std::string();
}

std::string HeadlessApp::page_script(std::string_view label) {
  auto window = live_window(label);
  if (!window) return {};
  return bridge::bridge_script(json::dump_compact(json::Value(window->label())),
                               json::dump_compact(json::Value(window->page.key())));
}

std::optional<std::string> HeadlessApp::post_message(std::string_view label, std::optional<std::string> text) {
  auto window = live_window(label);
  if (!window || !bridge_) return std::nullopt;
  auto reply = std::make_shared<std::optional<std::string>>();
  auto guard = std::make_shared<std::mutex>();
  const std::string uri = std::string(bridge::kOrigin) + "/" + window->config().url;
  bridge_->handle(*this, window->page, uri, std::move(text),
                  [reply, guard](const std::string& /*command*/, std::string reply_text) {
                    std::lock_guard lock(*guard);
                    *reply = std::move(reply_text);
                  });
  wait_idle();
  std::lock_guard lock(*guard);
  return *reply;
}

std::optional<std::string> HeadlessApp::fetch_reply(std::string_view label, std::string_view token) {
  auto window = live_window(label);
  if (!window || !bridge_) return std::nullopt;
  auto text = bridge_->fetch(token, window->page.document());
  if (!text) return std::nullopt;
  return *text;
}

std::optional<previews::Picture> HeadlessApp::fetch_picture(std::string_view token) {
  if (!bridge_) return std::nullopt;
  return bridge_->picture(token);
}

void HeadlessApp::reload_page(std::string_view label) {
  auto window = live_window(label);
  if (window && bridge_) bridge_->document_ended(window->page);
}

bool HeadlessApp::page_listens_to(std::string_view label, const std::string& event) {
  auto window = live_window(label);
  return window && window->page.listens_to(event);
}

size_t HeadlessApp::kept_replies() const {
  return bridge_ ? bridge_->replies().size() : 0;
}

size_t HeadlessApp::kept_pictures() const {
  return bridge_ ? bridge_->previews().size() : 0;
}

}  // namespace norvix::shell::headless
