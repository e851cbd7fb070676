// The simulated desktop: its defaults, and a JSON patch read into it (every value checked before
// anything changes).
#include "shell/headless/desktop.hpp"

#include <limits>
#include <string>

namespace norvix::shell::headless {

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

// Thrown by the readers below and caught in apply_desktop_json, which turns the message into an
// error Status, so it does not leave this file.
struct BadValue {
  std::string message;
};

[[noreturn]] void bad(const std::string& where, const std::string& expected) {
  throw BadValue{"desktop: `" + where + "` must be " + expected};
}

int32_t get_i32(const json::Value& v, const std::string& where) {
  if (!v.is_number_integer()) bad(where, "an integer");
  const auto x = v.get<int64_t>();
  // Tested as unsigned first, because a value above the int64_t range would wrap in `x`:
  // 18446744073709551615 would become -1 and pass the range test below.
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    bad(where, "a 32-bit integer");
  }
  if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) {
    bad(where, "a 32-bit integer");
  }
  return static_cast<int32_t>(x);
}

uint32_t get_u32(const json::Value& v, const std::string& where) {
  // The test is on how the number is stored, so -1 and 1920.0 are both refused before the range is
  // looked at.
  if (!v.is_number_unsigned() || v.get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
    bad(where, "an unsigned 32-bit integer");
  }
  return static_cast<uint32_t>(v.get<uint64_t>());
}

double get_f64(const json::Value& v, const std::string& where) {
  if (!v.is_number()) bad(where, "a number");
  return v.get<double>();
}

// Null means the key is absent. A key present with a JSON null still gives a pointer, so `"x":
// null` reaches get_i32 and is refused instead of taking the default. The pointer refers into
// `obj` and must not outlive it.
const json::Value* member(const json::Value& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// Starts from a fresh monitor, so a key left out takes its default and not the value the replaced
// monitor had.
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
  // Set after position and size are final, so that without `work_area` the whole display is
  // usable: x 1920, y 0, width 1280 and height 1024 give {{1920, 0}, {1280, 1024}}.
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
  // All changes go into this copy. A bad value found at the last key throws past the final move,
  // and the caller's desktop keeps its old contents even though earlier keys had been read.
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
          // The outer optional becomes present with an empty inner one: main is on no display.
          // That differs from an absent outer optional, where the display is worked out from
          // main's position; no patch value leads back to that state.
          next.holding_monitor = std::optional<size_t>{};
        } else {
          if (!v.is_number_unsigned()) bad("holding_monitor", "an index or null");
          // The index is not compared with the number of monitors, which another key of the same
          // patch may still change. HeadlessApp::holding_index reads an index past the end as no
          // display.
          next.holding_monitor = std::optional<size_t>{static_cast<size_t>(v.get<uint64_t>())};
        }
      } else if (key == "main") {
        if (!v.is_object()) bad("main", "an object");
        // Built from the defaults, not from the current geometry: {"x": 100} alone also puts the
        // size back to 1360x480 and the inner offset to (0, 0).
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
          // Operation checks names in the code at compile time; names in a patch arrive as data,
          // so they are checked here. An empty array clears all the simulated failures.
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

}  // namespace norvix::shell::headless
