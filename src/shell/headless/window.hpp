/*
 * Answers the window interface from plain fields instead of a real window system. Apart from
 * label(), each overridden operation passes through op(), which checks the thread, takes the
 * application's mutex, and looks at the window's existence and the fail list before the body
 * touches any state. The monitor is not stored here: it is worked out from the application's
 * desktop on each call. The page is the exception to the lock, as it belongs to the UI thread
 * alone.
 */
#pragma once
// A window of the headless shell: plain state behind the application's lock; each operation
// may be told to fail. Shared by the application and its pages.
#include <mutex>
#include <optional>
#include <string>

#include "shell/bridge.hpp"
#include "shell/headless/headless.hpp"

namespace norvix::shell::headless {

class HeadlessWindow final : public Window {
 public:
  // The page is built from config_.label, not from the parameter, which has been moved from by
  // then. This relies on config_ being declared before page.
  HeadlessWindow(HeadlessApp* app, WindowConfig config) : app_(app), config_(std::move(config)), page(config_.label) {}

  const std::string& label() const override { return config_.label; }

  Status show() override {
    return op("show", [&] {
      visible = true;
      return Status{};
    });
  }
  // A hidden window gives up the focus, and show() does not bring it back; set_focus() must be
  // called for that.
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
      // Clears the flag on all windows first, so at most one holds the focus. When op() refuses,
      // the former holder keeps it.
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
      // With the outer position at (100, 50) and an offset of (0, 28), the inner one is (100, 78).
      return Result<Position>(Position{position.x + inner_offset.x, position.y + inner_offset.y});
    });
  }
  Result<Size> inner_size() override {
    // The same size as outer_size(): inner_offset shifts the content but takes nothing off it.
    return op("inner_size", [&] { return Result<Size>(size); });
  }
  Result<double> scale_factor() override {
    return op("scale_factor", [&] {
      // A window that no monitor holds has the scale 1.0, while current_monitor() answers nullopt
      // for it.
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
    // Moves nothing; only the checks in op() can make it fail.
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

  // Read without the lock, which holds as long as nothing changes config_ after construction.
  const WindowConfig& config() const { return config_; }

 private:
  // The order matters: the thread is checked before locking, and exists and the fail list are read
  // under the lock. The body runs with the mutex held, so it must not call another operation or
  // anything else that locks it. Errors convert to the body's own return type, so one helper
  // serves both Status and Result.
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

}  // namespace norvix::shell::headless
