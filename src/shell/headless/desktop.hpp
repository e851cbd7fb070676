#pragma once
// The simulated desktop the headless shell reads: displays, the pointer, main's place, the clipboard,
// and the operations told to fail.
#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"

namespace norvix::shell::headless {

struct DesktopMonitor {
  Monitor monitor;
  bool primary = false;
};

// Where `main` sits; its inner area is the outer one moved by inner_offset, same size.
struct MainGeometry {
  Position position{0, 0};
  Size size{1360, 480};
  Position inner_offset{0, 0};
};

// Every reading or operation that a desktop's `fail` can name. A name outside this list is refused,
// so a mistyped fault cannot leave a test on the success path unnoticed.
inline constexpr std::array<std::string_view, 23> kOperations = {
    "monitors",
    "primary_monitor",
    "current_monitor",
    "outer_size",
    "inner_position",
    "inner_size",
    "scale_factor",
    "pointer",
    "set_ignore_cursor_events",
    "start_dragging",
    "create_window",
    "move",
    "show",
    "hide",
    "focus",
    "unminimize",
    "is_visible",
    "is_minimized",
    "outer_position",
    "set_visible_on_all_workspaces",
    "emit",
    "tray",
    "clipboard",
};

constexpr bool is_operation(std::string_view name) {
  for (std::string_view known : kOperations) {
    if (known == name) return true;
  }
  return false;
}

// An operation's name where it is checked: a name missing from kOperations does not compile.
class Operation {
 public:
  consteval Operation(const char* name) : name_(name) {  // NOLINT(google-explicit-constructor)
    if (!is_operation(name)) throw "an operation the desktop's `fail` cannot name: add it to kOperations";
  }
  const char* name() const { return name_; }

 private:
  const char* name_;
};

struct Desktop {
  std::vector<DesktopMonitor> monitors;
  PointerPosition pointer;
  // Absent: the display containing main's top-left corner. Present: that index, or none.
  std::optional<std::optional<size_t>> holding_monitor;
  MainGeometry main;
  // The clipboard's text; absent when it holds none.
  std::optional<std::string> clipboard_text;
  // Names of operations that fail, each one of kOperations.
  std::set<std::string> fail;

  // One 1920x1080 display named "Headless", primary, scale 1.0; pointer at (0,0).
  static Desktop defaults();
};

// Replaces each top-level key that `patch` names, whole; the others stay. An unknown key or a
// value of the wrong shape is an error and changes nothing.
Status apply_desktop_json(Desktop& desktop, const json::Value& patch);

}  // namespace norvix::shell::headless
