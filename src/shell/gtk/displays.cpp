// Displays and the pointer as the shell reports them, in physical pixels.
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "shell/gtk/internal.hpp"

namespace norvix::shell::gtk {

// GDK reports logical units, so each value is multiplied by the monitor's own scale: 1920x1080 at
// (1920, 0) with scale 2 becomes 3840x2160 at (3840, 0). The name keeps its default when GDK knows
// no model.
Monitor monitor_from(GdkMonitor* m) {
  Monitor out;
  const int scale = gdk_monitor_get_scale_factor(m);
  GdkRectangle g, w;
  gdk_monitor_get_geometry(m, &g);
  gdk_monitor_get_workarea(m, &w);
  if (const char* model = gdk_monitor_get_model(m)) out.name = model;
  out.position = {g.x * scale, g.y * scale};
  out.size = {static_cast<uint32_t>(g.width * scale), static_cast<uint32_t>(g.height * scale)};
  out.work_area = {{w.x * scale, w.y * scale},
                   {static_cast<uint32_t>(w.width * scale), static_cast<uint32_t>(w.height * scale)}};
  out.scale_factor = scale;
  return out;
}

Result<std::vector<Monitor>> ShellApp::available_monitors() {
  return run_on_ui([]() -> Result<std::vector<Monitor>> {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return err("no display");
    std::vector<Monitor> out;
    const int n = gdk_display_get_n_monitors(display);
    for (int i = 0; i < n; ++i) {
      // GDK may answer null for an index, and such an entry is left out, so the list can be
      // shorter than n.
      if (GdkMonitor* m = gdk_display_get_monitor(display, i)) out.push_back(monitor_from(m));
    }
    return out;
  });
}

Result<std::optional<Monitor>> ShellApp::primary_monitor() {
  return run_on_ui([]() -> Result<std::optional<Monitor>> {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return err("no display");
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    // Having no primary monitor is a success with an empty value; an error means there is no
    // display.
    if (m == nullptr) return std::optional<Monitor>{};
    return std::optional<Monitor>{monitor_from(m)};
  });
}

Result<PointerPosition> ShellApp::cursor_position() {
  return run_on_ui([this]() -> Result<PointerPosition> {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return err("no display");
    double x = 0, y = 0;
    // Asked by a watcher's check: the reading it just took is the position now.
    std::optional<std::pair<double, double>> reading;
    for (const auto& watcher : pointer_watchers_) {
      // The first watcher that has a reading wins. A watcher has one only while its check runs, so
      // calls from elsewhere go on to ask the device.
      if (!reading) reading = watcher->reading();
    }
    if (reading) {
      std::tie(x, y) = *reading;
    } else {
      GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
      if (pointer == nullptr) return err("no pointer device");
      gdk_device_get_position_double(pointer, nullptr, &x, &y);
    }
    // The lookup takes logical coordinates, so it comes before scaling. The fraction is cut only
    // for this lookup: x = 100.5 on a monitor of scale 2 is reported as 201.
    GdkMonitor* m = gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y));
    const double scale = m != nullptr ? gdk_monitor_get_scale_factor(m) : 1.0;
    return PointerPosition{x * scale, y * scale};
  });
}

}  // namespace norvix::shell::gtk
