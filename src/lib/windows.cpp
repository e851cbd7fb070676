/*
 * Places the dock window, opens and hides the auxiliary windows, lists the displays and tells the
 * dock's page where the pointer is. Windows are looked up by label on each call, so one that has
 * gone usually means a quiet no-op rather than an error. The pointer path runs from
 * start_pointer_watch through PointerWatch::tick, which takes one reading, tests it against the
 * content area and then the screen edge, and emits only changes. Click-through is shared through
 * IGNORE_CURSOR_STATE, which start-up and set_ignore_cursor_events both write.
 */
#include "lib/windows.hpp"

#include <cmath>
#include <string_view>

#include "lib/events.hpp"
#include "os/windows/windows_os_manager.hpp"
#include "support/log.hpp"

namespace norvix {

// The click-through state last asked of the dock window. It is atomic so that a request can swap
// it and learn the previous value in one step.
std::atomic<bool> IGNORE_CURSOR_STATE{false};

namespace {

// Placement constants, physical pixels.
constexpr uint32_t kFallbackWidth = 1360;
// The fallback size stands in only when the window's outer size cannot be read.
constexpr uint32_t kFallbackHeight = 480;
constexpr int64_t kTopMargin = 6;
constexpr int64_t kBottomMargin = 4;

// What differs between the two auxiliary windows; open_aux_window supplies the settings they
// share. `opened_event` is sent only when an existing window is brought back.
struct AuxWindow {
  const char* label;
  const char* url;
  const char* title;
  double width, height, min_width, min_height;
  std::string_view opened_event;
  const char* failure_prefix;
};

constexpr AuxWindow kSettings{kSettingsLabel,
                              "index.html",
                              "Ajustes do Norvix Dock",
                              760,
                              560,
                              680,
                              480,
                              kSettingsOpened.name,
                              "Falha ao criar janela de ajustes: "};
constexpr AuxWindow kClipboardLibrary{kClipboardLibraryLabel,
                                      "index.html?view=clipboard-library",
                                      "Biblioteca de Clipboard & OCR \xE2\x80\x94 Norvix Dock",
                                      1020,
                                      640,
                                      840,
                                      520,
                                      kClipboardLibraryOpened.name,
                                      "Falha ao criar janela da biblioteca de clipboard: "};

// Signed 32-bit arithmetic as the window system uses it: out-of-range values wrap.
int32_t wrap32(int64_t v) {
  // The unsigned steps drop the high bits without signed overflow: 2147483648 becomes -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Reuses the window with this label if there is one, otherwise creates it; only a failed creation
// is reported.
Status open_aux_window(shell::App& app, const AuxWindow& aux) {
  // Capturing by reference relies on run_on_ui finishing the work before it returns, which it must
  // do to hand back the Status.
  return app.run_on_ui([&]() -> Status {
    if (auto window = app.get_window(aux.label)) {
      (void)window->show();
      (void)window->unminimize();
      (void)window->set_focus();
      (void)app.emit(aux.opened_event, json::Value(nullptr));
      return {};
    }
    shell::WindowConfig config;
    config.label = aux.label;
    config.url = aux.url;
    config.title = aux.title;
    config.width = aux.width;
    config.height = aux.height;
    config.min_width = aux.min_width;
    config.min_height = aux.min_height;
    config.resizable = true;
    config.center = true;
    config.decorations = true;
    config.transparent = false;
    config.always_on_top = true;
    config.visible = true;
    if (auto created = app.create_window(config); !created) return err(aux.failure_prefix + created.error());
    return {};
  });
}

void hide_if_present(shell::App& app, const char* label) {
  if (auto window = app.get_window(label)) (void)window->hide();
}

}  // namespace

// Puts the dock at the top or bottom of a work area, centred across it. A missing window, an
// unusable monitor index or no known monitor leaves it where it is and still counts as success.
Status position_dock_window(shell::App& app, const std::optional<std::string>& position,
                            std::optional<uint64_t> monitor_index) {
  auto window = app.get_window(kMainLabel);
  if (!window) return {};

  std::optional<shell::Monitor> monitor;
  if (monitor_index) {
    auto monitors = app.available_monitors();
    // An explicit index is not replaced by another display when it is out of range.
    if (!monitors || *monitor_index >= monitors->size()) return {};
    monitor = (*monitors)[*monitor_index];
  } else {
    // Without an index, the display holding the window is preferred and the primary one is the
    // fallback.
    if (auto current = window->current_monitor(); current && *current) monitor = **current;
    if (!monitor) {
      if (auto primary = app.primary_monitor(); primary && *primary) monitor = **primary;
    }
    if (!monitor) return {};
  }

  const shell::Rect& wa = monitor->work_area;
  shell::Size outer{kFallbackWidth, kFallbackHeight};
  if (auto size = window->outer_size()) outer = *size;

  // Negative when the window is wider than the area: 1920 and 1360 leave 560, so x moves by 280;
  // 1920 and 2000 leave -80, so x moves by -40.
  const int32_t free_width = wrap32(int64_t{static_cast<int32_t>(wa.size.width)} - static_cast<int32_t>(outer.width));
  const int32_t x = wrap32(int64_t{wa.position.x} + free_width / 2);  // C++ division truncates toward zero
  int32_t y;
  if (position && *position == "top") {
    y = wrap32(int64_t{wa.position.y} + kTopMargin);
  } else {
    // Any position other than "top", including none, means the bottom. An area 1040 high at y 0
    // and a window 480 high give 1040 - 480 - 4 = 556.
    y = wrap32(int64_t{wa.position.y} + static_cast<int32_t>(wa.size.height) - static_cast<int32_t>(outer.height) -
               kBottomMargin);
  }
  (void)window->set_position({x, y});
  return {};
}

std::vector<MonitorInfo> list_monitors(shell::App& app) {
  auto window = app.get_window(kMainLabel);
  if (!window) return {};

  std::optional<shell::Monitor> holding;
  if (auto current = window->current_monitor(); current && *current) holding = **current;

  auto monitors = app.available_monitors();
  if (!monitors) return {};

  std::vector<MonitorInfo> out;
  for (size_t i = 0; i < monitors->size(); ++i) {
    const shell::Monitor& m = (*monitors)[i];
    const std::string number = std::to_string(i + 1);
    std::string_view raw = m.name ? std::string_view(*m.name) : std::string_view();
    // Declared outside the branch because `raw` may point into it until the name is built.
    std::string fallback;
    if (!m.name) {
      fallback = "Tela " + number;
      raw = fallback;
    }
    // Strips the device prefix however often it is repeated, so \\.\DISPLAY1 as the first display
    // reads "Tela 1 (DISPLAY1)".
    static constexpr std::string_view kDevicePrefix = "\\\\.\\";
    while (raw.substr(0, kDevicePrefix.size()) == kDevicePrefix) raw.remove_prefix(kDevicePrefix.size());

    MonitorInfo info;
    info.index = i;
    info.name = "Tela " + number + " (" + std::string(raw) + ")";
    info.width = m.size.width;
    info.height = m.size.height;
    if (holding) {
      // The current display is recognised by its width and position, not by its name; with no
      // current display known, the first one is marked.
      info.is_current = m.size.width == holding->size.width && m.position.x == holding->position.x &&
                        m.position.y == holding->position.y;
    } else {
      info.is_current = i == 0;
    }
    out.push_back(std::move(info));
  }
  return out;
}

namespace {

// One reading of the pointer and the content area of `main`, in physical pixels.
struct PointerReading {
  shell::PointerPosition pointer;
  shell::Rect content;
  double scale = 1.0;
};

// The pointer, the inner position and the inner size are all required; a missing scale factor
// alone falls back to 1.
std::optional<PointerReading> read_pointer(shell::App& app, shell::Window& window) {
  auto pointer = app.cursor_position();
  if (!pointer) return std::nullopt;
  auto inner = window.inner_position();
  if (!inner) return std::nullopt;
  auto size = window.inner_size();
  if (!size) return std::nullopt;
  double scale = 1.0;
  if (auto s = window.scale_factor()) scale = *s;
  return PointerReading{*pointer, {*inner, *size}, scale};
}

// The test is in physical pixels with both borders included, and the result is divided by the
// scale: 300 pixels in at scale 2 is reported as 150.
std::optional<std::array<double, 2>> inside(const PointerReading& r) {
  const double rx = r.pointer.x - r.content.position.x;
  const double ry = r.pointer.y - r.content.position.y;
  // Written so that a NaN fails every comparison and lands outside.
  if (rx >= 0 && rx <= r.content.size.width && ry >= 0 && ry <= r.content.size.height)
    return std::array<double, 2>{rx / r.scale, ry / r.scale};
  return std::nullopt;
}

}  // namespace

std::optional<std::array<double, 2>> get_cursor_in_window(shell::App& app) {
  auto window = app.get_window(kMainLabel);
  if (!window) return std::nullopt;
  const auto reading = read_pointer(app, *window);
  return reading ? inside(*reading) : std::nullopt;
}

// Null stands for a pointer outside the window or one that could not be read.
json::Value cursor_json(const std::optional<std::array<double, 2>>& cursor) {
  return cursor ? json::Value::array({(*cursor)[0], (*cursor)[1]}) : json::Value(nullptr);
}

// Tells whether the pointer is in the strip between the dock and its display's edge, within the
// dock's width. tick calls it only after inside() has said no, and a null answer means neither
// place.
json::Value PointerWatch::at_screen_edge(shell::Window& window, const shell::PointerPosition& pointer,
                                         const shell::Rect& placed, double scale) {
  const double rx = pointer.x - placed.position.x;
  // The negated form also sends a NaN offset out here.
  if (!(rx >= 0 && rx <= placed.size.width)) return nullptr;
  const double top = placed.position.y;
  const double bottom = top + placed.size.height;
  const bool below = pointer.y > bottom;
  if (!below && !(pointer.y < top)) return nullptr;

  // Only what lies between the dock and its display's edge counts: the placement margin and any
  // panel there. A dock moved away from the edge, or a pointer on the next display, is not at it.
  // Read again when the window moved or changed size, and now and then for a panel that changed.
  const auto now = std::chrono::steady_clock::now();
  if (!display_ || display_->window != placed || now - display_->read >= std::chrono::seconds(2)) {
    auto monitor = window.current_monitor();
    // A failed lookup is kept as well, so it is not retried on every tick but after two seconds or
    // when the window's rectangle changes.
    display_ = DisplayOfWindow{placed, monitor ? *monitor : std::nullopt, now};
  }
  if (!display_->monitor) return nullptr;
  const shell::Monitor& m = *display_->monitor;
  const shell::Rect& wa = m.work_area;
  bool at_edge;
  if (below) {
    // With a dock ending at 1036, a work area ending at 1040 and a display ending at 1080, 1036 +
    // 4 reaches 1040, so a pointer at 1060 is at the edge. At 1080 it is already past the display.
    at_edge = bottom + kBottomMargin >= static_cast<double>(wa.position.y) + wa.size.height &&
              pointer.y < static_cast<double>(m.position.y) + m.size.height;
  } else {
    at_edge = top - kTopMargin <= static_cast<double>(wa.position.y) && pointer.y >= m.position.y;
  }
  if (!at_edge) return nullptr;
  return json::Value{{"edge", below ? "bottom" : "top"}, {"x", rx / scale}};
}

// Sends the page the pointer's state when it differs from the last one sent. While the dock is
// missing or hidden, nothing is sent and the last state is kept.
void PointerWatch::tick(shell::App& app) {
  auto window = app.get_window(kMainLabel);
  if (!window) return;
  if (auto shown = window->is_visible(); !shown || !*shown) return;
  const auto reading = read_pointer(app, *window);
  json::Value now = nullptr;
  if (reading) {
    now = cursor_json(inside(*reading));
    if (now.is_null()) now = at_screen_edge(*window, reading->pointer, reading->content, reading->scale);
  }
  // Before anything has been sent, null counts as already known, so the first message is a real
  // position or edge.
  if (sent_ ? *sent_ == now : now.is_null()) return;
  sent_ = now;
  (void)app.emit_to(kMainLabel, kCursorMoved.name, now);
}

void start_pointer_watch(shell::App& app) {
  // The lambda owns the PointerWatch, so the last state sent and the remembered display last from
  // one tick to the next; it is mutable because tick changes them.
  app.watch_pointer(kPointerWatchPeriod, [&app, watch = PointerWatch{}]() mutable { watch.tick(app); });
}

Status set_ignore_cursor_events(shell::App& app, bool ignore) {
  // The flag is swapped before the window is touched, so a second identical request returns at
  // once.
  const bool previous = IGNORE_CURSOR_STATE.exchange(ignore);
  if (previous == ignore) return {};
  auto window = app.get_window(kMainLabel);
  if (!window) return {};
  if (auto s = window->set_ignore_cursor_events(ignore); !s) {
    // The window kept its old state, so the flag must too; otherwise the same request
    // afterwards would be skipped while the window stays wrong. Put it back only if no
    // other request has changed it meanwhile.
    bool expected = ignore;
    // With previous false and a failed request for true, the flag returns to false only if it
    // still reads true.
    IGNORE_CURSOR_STATE.compare_exchange_strong(expected, previous);
    return err("Falha ao atualizar click-through: " + s.error());
  }
  return {};
}

Status start_drag_window(shell::App& app) {
  auto window = app.get_window(kMainLabel);
  if (!window) return {};
  (void)window->set_ignore_cursor_events(false);
  // Only a failed drag is reported; the result of turning click-through off just before it is
  // ignored.
  if (auto s = window->start_dragging(); !s) return err("Falha ao arrastar janela: " + s.error());
  return {};
}

Status open_settings_window(shell::App& app) {
  return open_aux_window(app, kSettings);
}
Status open_clipboard_library_window(shell::App& app) {
  return open_aux_window(app, kClipboardLibrary);
}

// The window is hidden, not destroyed, so open_settings_window later shows the same one and sends
// its opened event.
void close_settings_window(shell::App& app) {
  hide_if_present(app, kSettingsLabel);
}
void close_clipboard_library_window(shell::App& app) {
  hide_if_present(app, kClipboardLibraryLabel);
}

void register_app_bar() {
  log::info(WindowsOSManager::kLogTarget, "Simulando registro de AppBar do Windows");
}
void unregister_app_bar() {
  log::info(WindowsOSManager::kLogTarget, "Simulando desregistro de AppBar");
}

}  // namespace norvix
