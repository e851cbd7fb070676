// TEMPORARY start-up so the desktop shell links and runs before the command surface lands; the
// real run() replaces this file. It answers only the few commands the shell's own tests use.
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "config/config.hpp"
#include "lib/context.hpp"
#include "lib/run.hpp"
#include "support/files.hpp"
#include "support/paths.hpp"

namespace norvix {

namespace {

// The click-through value last requested, or set at start-up. dispatch swaps it with each new
// request and calls the window only when the two differ.
std::atomic<bool> ignore_cursor{false};

// Thread entry point for run(). `out` is the AppDescription in run()'s own frame, which stays
// valid because run() joins the thread before it reads the result.
void* build_description(void* out) {
  // An exception must not leave a thread's start routine, so a failed build is reported here and
  // ends the process with 101.
  try {
    *static_cast<shell::AppDescription*>(out) = build_app_context();
  } catch (...) {
    std::cerr << "the generated application context failed to build" << std::endl;
    std::_Exit(101);
  }
  return nullptr;
}

// Centres the main window in its monitor's work area, 4 pixels above the bottom; without a window
// or a monitor nothing moves.
void place_main(shell::App& app) {
  auto main = app.get_window("main");
  if (!main) return;
  auto monitor = main->current_monitor();
  if (!monitor || !monitor.value()) return;
  const shell::Rect wa = monitor.value()->work_area;
  auto size = main->outer_size();
  // Sizes become signed before the subtraction, so a window wider than the work area gives a
  // negative offset instead of a huge unsigned one. A 1920x1040 area at 0,0 and a 1360x480 window
  // give x = 280 and y = 556.
  const int32_t w = size ? static_cast<int32_t>(size->width) : 1360;
  const int32_t h = size ? static_cast<int32_t>(size->height) : 480;
  (void)main->set_position({wa.position.x + (static_cast<int32_t>(wa.size.width) - w) / 2,
                            wa.position.y + static_cast<int32_t>(wa.size.height) - h - 4});
}

// Answers true once a command is taken, its responder being resolved here or by a spawned task;
// false leaves the responder untouched.
bool dispatch(shell::App& app, shell::Invocation inv) {
  const std::string& c = inv.command;
  if (c == "get_cursor_in_window") {
    auto main = app.get_window("main");
    auto p = app.cursor_position();
    auto pos = main ? main->inner_position() : Result<shell::Position>(err("none"));
    auto size = main ? main->inner_size() : Result<shell::Size>(err("none"));
    if (!p || !pos || !size) {
      inv.responder->resolve(nullptr);
      return true;
    }
    // Offsets from the window's inner corner: a pointer at x 500 over a window at x 280 gives 220.
    // Both borders count as inside.
    const double rx = p->x - pos->x, ry = p->y - pos->y;
    if (rx >= 0 && ry >= 0 && rx <= size->width && ry <= size->height) {
      inv.responder->resolve(json::Value::array({rx, ry}));
    } else {
      inv.responder->resolve(nullptr);
    }
    return true;
  }
  if (c == "set_ignore_cursor_events") {
    const bool ignore = inv.args.value("ignore", false);
    // exchange stores the new value and returns the old one in a single step, so repeating a
    // request costs no window call.
    if (ignore_cursor.exchange(ignore) != ignore) {
      if (auto main = app.get_window("main")) (void)main->set_ignore_cursor_events(ignore);
    }
    inv.responder->resolve(nullptr);
    return true;
  }
  if (c == "load_config") {
    inv.responder->resolve(json::to_value(ConfigService::load()));
    return true;
  }
  if (c == "open_settings_window" || c == "close_settings_window") {
    // The task can outlive this call, so the responder and the command name are captured by value;
    // only `app` is held by reference.
    auto responder = inv.responder;
    app.spawn([&app, c, responder] {
      if (auto w = app.get_window("settings")) {
        if (c == "open_settings_window") {
          (void)w->show();
          (void)w->unminimize();
          (void)w->set_focus();
          (void)app.emit("settings-opened", nullptr);
        } else {
          (void)w->hide();
        }
      }
      // Resolved even when there is no settings window, so the caller is not left waiting.
      responder->resolve(nullptr);
    });
    return true;
  }
  return false;
}

}  // namespace

[[noreturn]] void run(const shell::Runner& runner) {
  shell::AppDescription description;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  if (int e = pthread_create(&thread, &attr, build_description, &description); e != 0) {
    std::cerr << "unable to create thread with 8MiB stack: " << e << std::endl;
    std::_Exit(101);
  }
  pthread_join(thread, nullptr);

  shell::Handlers handlers;
  handlers.on_window_event = [](shell::App&, shell::Window& w, shell::WindowEvent& e) {
    if (e.kind == shell::WindowEvent::Kind::CloseRequested &&
        (w.label() == "settings" || w.label() == "clipboard-library")) {
      // Hiding instead of closing keeps the window available for open_settings_window, which finds
      // it by label and does not create one.
      e.prevent_close();
      (void)w.hide();
    }
  };
  handlers.setup = [&description](shell::App& app) -> Status {
    shell::TrayConfig tray{{{"show", "Exibir / Ocultar Dock"},
                            {"quick-paste", "Quick Paste Anywhere (Ctrl+Alt+V)"},
                            {"clipboard-library", "Biblioteca de Clipboard & OCR (Ctrl+Alt+L)"},
                            {"settings", "Ajustes do Norvix Dock..."},
                            {"quit", "Sair do Norvix Dock"}},
                           "Norvix Dock",
                           description.default_icon_rgba,
                           description.default_icon_width,
                           description.default_icon_height};
    if (Status s = app.set_tray(tray, [&app](const std::string& id) {
          if (id == "quit") app.exit(0);
        });
        !s) {
      return s;
    }
    (void)ConfigService::load();
    // Seeds an empty library only when the file does not exist; an existing one is left as it is.
    if (auto dir = paths::ensure_data_dir(); dir && !std::filesystem::exists(*dir / "clipboard_library.json")) {
      (void)files::write_atomic(*dir / "clipboard_library.json", "{\n  \"clips\": [],\n  \"collections\": []\n}");
    }
    place_main(app);
    if (auto main = app.get_window("main")) {
      (void)main->set_visible_on_all_workspaces(true);
      (void)main->set_ignore_cursor_events(true);
      // Matches the call just made, so a first request to ignore the cursor is skipped and a first
      // request to stop ignoring it gets through.
      ignore_cursor = true;
    }
    return {};
  };
  handlers.dispatch = dispatch;

  auto code = runner(description, handlers);
  if (!code) {
    std::cerr << "Erro ao inicializar o Norvix Dock: " << code.error() << std::endl;
    // _Exit does not flush stdio buffers, so they are flushed by hand first.
    std::fflush(nullptr);
    std::_Exit(101);
  }
  std::fflush(nullptr);
  std::_Exit(code.value());
}

}  // namespace norvix
