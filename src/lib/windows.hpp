#pragma once
// The native side's operations on the three windows: placing the dock, listing displays,
// the pointer inside the dock, click-through, dragging, and the two auxiliary windows.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "shell/shell.hpp"
#include "support/result.hpp"

namespace norvix {

// True while the dock window lets mouse events pass through. Written only by setup_app and
// set_ignore_cursor_events.
extern std::atomic<bool> IGNORE_CURSOR_STATE;

inline constexpr const char* kMainLabel = "main";
inline constexpr const char* kSettingsLabel = "settings";
inline constexpr const char* kClipboardLibraryLabel = "clipboard-library";

struct MonitorInfo {
  uint64_t index = 0;
  std::string name;
  uint32_t width = 0;
  uint32_t height = 0;
  bool is_current = false;
  bool operator==(const MonitorInfo&) const = default;
};
NORVIX_RECORD(MonitorInfo, index, name, width, height, is_current)

// Always succeeds: every reading failure falls back, a failed move is ignored.
Status position_dock_window(shell::App& app, const std::optional<std::string>& position,
                            std::optional<uint64_t> monitor_index);
std::vector<MonitorInfo> list_monitors(shell::App& app);
// Logical pixels relative to the dock's content area, or nullopt outside it or on any failure.
std::optional<std::array<double, 2>> get_cursor_in_window(shell::App& app);
// That reading as the page receives it: [x, y] or null.
json::Value cursor_json(const std::optional<std::array<double, 2>>& cursor);

// The pointer watched natively for the dock's page, so that the page does not have to ask on a
// timer (each call from the page wakes the web process). Whenever the shell sees the pointer
// move (every kPointerWatchPeriod while it moves) and `main` exists and is shown,
// get_cursor_in_window is read; main's page gets kCursorMoved (lib/events.hpp) with that answer when it
// changed: [x, y] as the pointer moves inside, null once as it leaves. Outside, a pointer pushed
// against the display's edge beyond the window (on the rows between the window and the display's
// top or bottom edge, within the window's span, while the window sits at that edge of the work
// area) is told as {"edge": "top" or "bottom", "x": logical pixels from the content area's left},
// so that a hidden bar can come back from there.
inline constexpr std::chrono::milliseconds kPointerWatchPeriod{45};

class PointerWatch {
 public:
  void tick(shell::App& app);

 private:
  // The display `main` is on, kept between readings while the window stays where it was: its
  // work area is a synchronous X request, and the pointer is read every 45 ms as it moves.
  struct DisplayOfWindow {
    shell::Rect window;
    std::optional<shell::Monitor> monitor;
    std::chrono::steady_clock::time_point read;
  };
  json::Value at_screen_edge(shell::Window& window, const shell::PointerPosition& pointer, const shell::Rect& placed,
                             double scale);

  std::optional<json::Value> sent_;  // outside until told otherwise
  std::optional<DisplayOfWindow> display_;
};

// Ticks a PointerWatch on the shell's pointer checks for the rest of the application's life.
void start_pointer_watch(shell::App& app);
Status set_ignore_cursor_events(shell::App& app, bool ignore);
Status start_drag_window(shell::App& app);

// Called from worker threads: every window operation goes to the UI thread.
Status open_settings_window(shell::App& app);
Status open_clipboard_library_window(shell::App& app);
void close_settings_window(shell::App& app);
void close_clipboard_library_window(shell::App& app);

void register_app_bar();
void unregister_app_bar();

}  // namespace norvix
