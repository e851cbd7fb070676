// The pointer watched without a timer while it rests. A periodic reading wakes the process every
// period for as long as it runs, which costs more than everything else the dock does at rest; so
// raw motion from the X server says when the pointer starts to move, readings follow every period
// while it moves, and they stop once it has been still for a while.
#include "shell/gtk/internal.hpp"

namespace norvix::shell::gtk {

namespace {

// At rest: a slow reading for moves that send no raw motion (a program warping the pointer).
constexpr guint kRestingReadingMs = 1000;
// Readings without a move before the watch goes back to rest.
constexpr int kStillReadings = 10;

}  // namespace

PointerWatcher::PointerWatcher(guint period_ms, std::function<void()> check)
    : period_ms_(period_ms), check_(std::move(check)), display_(gdk_display_get_default()) {
  opcode_ = x11_input_opcode(display_);
  if (opcode_ >= 0) gdk_window_add_filter(nullptr, &PointerWatcher::on_event, this);
  read_moved();
  rest();
}

gboolean PointerWatcher::on_tick(gpointer self) {
  return static_cast<PointerWatcher*>(self)->tick();
}

GdkFilterReturn PointerWatcher::on_event(GdkXEvent* event, GdkEvent*, gpointer self) {
  auto* watcher = static_cast<PointerWatcher*>(self);
  if (!x11_is_raw_motion(event, watcher->opcode_)) return GDK_FILTER_CONTINUE;
  if (!watcher->moving_) {
    watcher->read_moved();
    watcher->start_moving();
  }
  return GDK_FILTER_REMOVE;
}

void PointerWatcher::window_changed() {
  read_moved();
  check();
}

std::optional<std::pair<double, double>> PointerWatcher::reading() const {
  if (!checking_) return std::nullopt;
  return std::pair{x_, y_};
}

void PointerWatcher::check() {
  checking_ = true;
  check_();
  checking_ = false;
}

bool PointerWatcher::read_moved() {
  if (display_ == nullptr) return false;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display_));
  if (pointer == nullptr) return false;
  double x = 0, y = 0;
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  const bool moved = x != x_ || y != y_;
  x_ = x;
  y_ = y;
  return moved;
}

gboolean PointerWatcher::tick() {
  const bool moved = read_moved();
  if (!moving_) {
    if (!moved) return G_SOURCE_CONTINUE;
    timer_ = 0;  // this source ends here; start_moving adds the fast one
    start_moving();
    return G_SOURCE_REMOVE;
  }
  if (moved) {
    still_ticks_ = 0;
    check();
    return G_SOURCE_CONTINUE;
  }
  if (++still_ticks_ < kStillReadings) return G_SOURCE_CONTINUE;
  timer_ = 0;
  rest();
  return G_SOURCE_REMOVE;
}

void PointerWatcher::start_moving() {
  if (timer_ != 0) g_source_remove(timer_);
  moving_ = true;
  still_ticks_ = 0;
  // Raw motion comes with every move of the device; the readings take over while it moves.
  if (opcode_ >= 0) x11_select_raw_motion(display_, false);
  check();
  timer_ = g_timeout_add(period_ms_, &PointerWatcher::on_tick, this);
}

void PointerWatcher::rest() {
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
  moving_ = false;
  if (opcode_ >= 0) x11_select_raw_motion(display_, true);
  // A move between the last reading and the selection sent no event; the server handles the
  // selection before this reading, so a move after it does send one.
  if (read_moved()) {
    start_moving();
    return;
  }
  timer_ = g_timeout_add(kRestingReadingMs, &PointerWatcher::on_tick, this);
}

}  // namespace norvix::shell::gtk
