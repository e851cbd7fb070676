// The application: its windows, the event loop, tasks posted to the UI thread and the IPC trace.
#include <glib-unix.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/internal.hpp"
#include "shell/worker_pool.hpp"
#include "support/log.hpp"

namespace norvix::shell::gtk {

namespace {

using Task = std::function<void()>;

// A task run from a GLib source: a failure is logged, never thrown into the toolkit.
void run_task(gpointer data) {
  try {
    (*static_cast<Task*>(data))();
  } catch (const std::exception& e) {
    log::error(kLogTarget, std::string("tarefa da interface falhou: ") + e.what());
  }
}

// Destroy notify for the Task that post_to_ui allocates: GLib calls it when the source goes away,
// so the task is freed whether it ran, threw or was never reached.
void delete_task(gpointer data) {
  delete static_cast<Task*>(data);
}

}  // namespace

GdkPixbuf* pixbuf_from_rgba(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  // The buffer must hold exactly four bytes per pixel: 32x32 needs 4096, and any other length
  // gives no pixbuf. Widening to size_t first keeps the product from wrapping at 32 bits.
  if (rgba.empty() || width == 0 || height == 0 || rgba.size() != size_t{width} * height * 4) return nullptr;
  // g_bytes_new copies the pixels and the pixbuf takes its own reference, so neither the caller's
  // vector nor this reference has to outlive the call.
  GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                                static_cast<int>(height), static_cast<int>(width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

// The description is kept by reference and must outlive the app. bridge_ reads handlers_, so
// handlers_ has to stay declared before it. The constructing thread is recorded as the UI thread,
// so construct the app on the thread that will run the loop.
ShellApp::ShellApp(const AppDescription& description, Handlers handlers)
    : description_(description),
      handlers_(std::move(handlers)),
      bridge_(description_.access, handlers_.dispatch),
      ui_thread_(std::this_thread::get_id()) {
  bridge_.set_trace(
      [this](const char* what, const std::string& command, const std::string& label) { trace(what, command, label); });
}

ShellApp::~ShellApp() {
  if (trace_ != nullptr) std::fclose(trace_);
}

int ShellApp::run_loop() {
  // The handler runs from the loop, not inside the signal: it may wait for the last saves.
  g_unix_signal_add(
      SIGTERM,
      [](gpointer self) -> gboolean {
        auto* app = static_cast<ShellApp*>(self);
        // Qualified because the run_task above, which takes a gpointer, hides the one in the
        // enclosing namespace.
        if (app->handlers().before_termination) shell::run_task([app] { app->handlers().before_termination(*app); });
        // With the default action back in place, the raise ends the process as killed by SIGTERM,
        // which is what its parent then sees; with GLib's handler still installed it would only be
        // queued for the loop again.
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
        return G_SOURCE_REMOVE;
      },
      this);
  // Queued rather than called directly, so windows and setup run inside gtk_main, where the quit
  // posted by a failed setup takes effect.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer self) -> gboolean {
        static_cast<ShellApp*>(self)->create_initial_windows();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  gtk_main();
  return exit_code_.load();
}

void ShellApp::create_initial_windows() {
  std::vector<std::shared_ptr<ShellWindow>> to_show;
  // With one visible and two hidden windows, the two wait. With all of them hidden, no visible
  // page would ever release them, so each loads at once.
  const bool any_visible = std::any_of(description_.windows.begin(), description_.windows.end(),
                                       [](const WindowConfig& c) { return c.visible; });
  for (const WindowConfig& config : description_.windows) {
    // The pages of hidden windows wait for the first visible page, which then has the web process
    // to itself; they follow as soon as it has loaded.
    const bool load_now = config.visible || !any_visible;
    auto made = make_window(config, false, load_now);
    if (!made) {
      log::error(kLogTarget, "Falha ao criar a janela " + config.label + ": " + made.error());
      continue;
    }
    if (config.visible) to_show.push_back(made.value());
    // Held weakly, so a window closed before its turn is skipped instead of being kept alive.
    if (!load_now) deferred_loads_.push_back(made.value());
  }
  if (!deferred_loads_.empty()) {
    // Should the first page never finish, the others load anyway.
    g_timeout_add(
        1500,
        [](gpointer self) -> gboolean {
          static_cast<ShellApp*>(self)->page_loaded();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  if (handlers_.setup) {
    // Starts as a failure and is replaced by the answer of setup or by the text of its exception.
    Status status = err("setup failed");
    try {
      status = handlers_.setup(*this);
    } catch (const std::exception& e) {
      status = err(e.what());
    }
    if (!status) {
      const std::string message = "Falha ao preparar o Norvix Dock: " + status.error();
      log::error(kLogTarget, message);
      std::cerr << message << std::endl;
      // This is ShellApp::exit, not the C function: it stores the status, posts the quit and comes
      // back, so the return is what keeps the windows from being shown.
      exit(1);
      return;
    }
  }
  // Shown only now, so the first frame already has its place, its desktop and its input shape.
  for (auto& w : to_show) {
    // Setup may already have closed a window, which leaves it without a GTK window to show.
    if (w->gtk_window() != nullptr) gtk_widget_show(GTK_WIDGET(w->gtk_window()));
  }
}

void ShellApp::page_loaded() {
  // The list is taken out before any load starts, so a call arriving meanwhile cannot load the
  // same windows again or disturb this loop.
  auto pending = std::move(deferred_loads_);
  deferred_loads_.clear();
  for (auto& weak : pending) {
    if (auto w = weak.lock()) w->load();
  }
}

Result<std::shared_ptr<ShellWindow>> ShellApp::make_window(const WindowConfig& config, bool show_now, bool load_now) {
  if (config.label.empty()) return err("a window needs a label");
  if (window_for(config.label)) return err("a window with the label " + config.label + " already exists");
  // The first live view, if there is one, is passed to build as the related view; the first window
  // gets null.
  WebKitWebView* related = nullptr;
  for (auto& w : windows_) {
    if (w->view() != nullptr) {
      related = w->view();
      break;
    }
  }
  auto window = std::make_shared<ShellWindow>(*this, config);
  window->build(related);
  // Registered before its page loads, so lookups by label and event delivery already find it.
  windows_.push_back(window);
  if (load_now) window->load();
  if (show_now && config.visible) gtk_widget_show(GTK_WIDGET(window->gtk_window()));
  return window;
}

// A window whose widgets are gone counts as absent, even if someone still holds it, so its label
// can be used again.
std::shared_ptr<ShellWindow> ShellApp::window_for(const std::string& label) {
  for (auto& w : windows_) {
    if (w->label() == label && w->gtk_window() != nullptr) return w;
  }
  return nullptr;
}

void ShellApp::window_destroyed(ShellWindow& window) {
  // Erasing the entry may drop the last other reference; this one keeps the window valid through
  // forget_widgets and the handler.
  std::shared_ptr<ShellWindow> keep;
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() == &window) {
      keep = *it;
      windows_.erase(it);
      break;
    }
  }
  window.forget_widgets();
  if (keep && handlers_.on_window_event) {
    WindowEvent event{WindowEvent::Kind::Destroyed, {}};
    // Called after the removal, so a handler that looks up this label no longer finds the window.
    handlers_.on_window_event(*this, *keep, event);
  }
}

void ShellApp::trace(const char* what, const std::string& command, const std::string& label) {
  if (trace_ == nullptr) return;
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // One line reads like "81234567 mark start -": steady-clock nanoseconds, kind, command, label.
  std::fprintf(trace_, "%lld %s %s %s\n", static_cast<long long>(ns), what, command.c_str(), label.c_str());
}

std::shared_ptr<Window> ShellApp::get_window(std::string_view label) {
  return run_on_ui([&]() -> std::shared_ptr<Window> { return window_for(std::string(label)); });
}

Result<std::shared_ptr<Window>> ShellApp::create_window(const WindowConfig& config) {
  // Capturing by reference relies on run_on_ui not returning before the lambda has given its
  // result.
  return run_on_ui([&]() -> Result<std::shared_ptr<Window>> {
    auto made = make_window(config, true, true);
    if (!made) return err(made.error());
    return std::shared_ptr<Window>(made.value());
  });
}

Status ShellApp::restore_previous_focus() {
  // Having no focus to give back is not an error, so the answer is dropped.
  run_on_ui([] { (void)x11_restore_previous_focus(); });
  return {};
}

void ShellApp::exit(int code) {
  // Stored before the quit is posted, so run_loop reads this status once gtk_main returns. May be
  // called from any thread.
  exit_code_.store(code);
  post_to_ui([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

void ShellApp::post_to_ui(std::function<void()> task) {
  // Default priority instead of the idle one keeps tasks from waiting behind redraws; tasks of
  // equal priority run in the order they were posted.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        run_task(data);
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(task)), delete_task);
}

void ShellApp::spawn(std::function<void()> task) {
  WorkerPool::shared().spawn(std::move(task));
}

void ShellApp::watch_pointer(std::chrono::milliseconds period, std::function<void()> check) {
  // The watcher is both built and stored on the UI thread, since pointer_watchers_ is used there
  // without a lock.
  auto start = [this, period, check = std::move(check)]() mutable {
    pointer_watchers_.push_back(std::make_unique<PointerWatcher>(static_cast<guint>(period.count()), std::move(check)));
  };
  if (on_ui_thread()) {
    start();
  } else {
    post_to_ui(std::move(start));
  }
}

void ShellApp::window_changed() {
  for (auto& watcher : pointer_watchers_) watcher->window_changed();
}

Runner runner() {
  return [](const AppDescription& description, Handlers handlers) -> Result<int> {
    // Kept to the end of the process: pages, workers and replies may still refer to it.
    auto* app = new ShellApp(description, std::move(handlers));
    // init creates the web context and settings, so it has to succeed before the loop builds
    // windows.
    if (Status started = app->init(); !started) return err(started.error());
    return app->run_loop();
  };
}

}  // namespace norvix::shell::gtk
