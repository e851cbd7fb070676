#include "lib/run.hpp"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "lib/commands.hpp"
#include "lib/context.hpp"
#include "lib/setup.hpp"
#include "lib/state.hpp"
#include "lib/windows.hpp"
#include "support/instance.hpp"
#include "support/log.hpp"
#include "support/paths.hpp"
#include "support/text.hpp"

namespace norvix {

namespace {

constexpr size_t kStartupStack = size_t{8} * 1024 * 1024;
constexpr const char* kTarget = "app_lib";
constexpr auto kHolderGoneWait = std::chrono::seconds(2);
constexpr auto kHolderPoll = std::chrono::milliseconds(100);

struct Startup {
  std::optional<shell::AppDescription> description;
};

void* build_description(void* arg) {
  auto* startup = static_cast<Startup*>(arg);
  try {
    startup->description = build_app_context();
  } catch (...) {
    startup->description.reset();
  }
  return nullptr;
}

[[noreturn]] void finish(int code) {
  // Workers may still be running tasks; end without tearing down what they use.
  std::fflush(nullptr);
  std::_Exit(code);
}

// Two docks on one data folder would each save their own settings over the other's: a start
// that finds the folder held asks the running dock to show its dock window (the user may have
// closed it), says so and ends before it shows or writes anything. Answers whether this program
// holds the folder.
bool hold_data_folder_or_leave() {
  const auto held = paths::hold_data_dir();
  if (!held) {
    log::warn(kTarget, "Não foi possível reservar a pasta de dados (" + held.error() + "); iniciando assim mesmo");
    return false;
  }
  if (*held) return true;
  if (auto asked = instance::ask_to_show(paths::data_dir()); !asked) {
    // Nobody answers: the holder may be a dock that was just killed, whose descriptors (the
    // lock's among them) go a moment after the process itself. If the folder comes free soon,
    // no dock is running and this one is it.
    for (auto waited = std::chrono::milliseconds(0); waited < kHolderGoneWait; waited += kHolderPoll) {
      std::this_thread::sleep_for(kHolderPoll);
      if (const auto again = paths::hold_data_dir(); again && *again) {
        log::write_file_only(log::Level::Info, kTarget,
                             "A execução anterior não respondeu e terminou; esta assume a pasta de dados");
        return true;
      }
    }
    log::write_file_only(log::Level::Warn, kTarget,
                         "O Norvix Dock em execução não respondeu ao pedido para exibir a Dock: " + asked.error());
  }
  const std::string message =
      "O Norvix Dock já está em execução para esta pasta de dados: " + paths::data_dir().string();
  log::write_file_only(log::Level::Info, kTarget, message);
  std::fprintf(stderr, "%s\n", message.c_str());
  finish(0);
}

// Later starts on the held folder reach this program here.
void serve_later_starts(shell::App& app, const std::optional<shell::WindowConfig>& main) {
  auto served = instance::serve(paths::data_dir(),
                                [&app, main] { app.post_to_ui([&app, main] { (void)show_dock_window(app, main); }); });
  if (!served) log::warn(kTarget, "Outras execuções não poderão exibir a Dock: " + served.error());
}

std::optional<shell::WindowConfig> main_window_config(const shell::AppDescription& description) {
  for (const auto& w : description.windows) {
    if (w.label == kMainLabel) return w;
  }
  return std::nullopt;
}

}  // namespace

void run(const shell::Runner& runner) {
  const bool holder = hold_data_folder_or_leave();
  // The sampler comes first so that its first reading has a baseline by the first command.
  auto state = std::make_shared<AppState>();
  state->metrics_service = MetricsService::create();

  Startup startup;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStartupStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, build_description, &startup);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", text::os_error(rc).c_str());
    finish(101);
  }
  pthread_join(thread, nullptr);
  if (!startup.description) {
    std::fprintf(stderr, "the creation of the generated application context failed unexpectedly\n");
    finish(101);
  }

  const shell::TrayConfig tray = tray_config(*startup.description);
  shell::Handlers handlers;
  handlers.on_window_event = on_window_event;
  handlers.setup = [tray, holder, main = main_window_config(*startup.description)](shell::App& app) {
    auto status = setup_app(app, tray, main);
    if (status && holder) serve_later_starts(app, main);
    return status;
  };
  handlers.dispatch = [state](shell::App& app, shell::Invocation invocation) {
    return dispatch_command(app, *state, std::move(invocation));
  };
  // A logout ends the program with SIGTERM: the library's last saves are written first, and the
  // child programs still running are ended.
  handlers.before_termination = [](shell::App& /*app*/) { wind_up(); };

  auto status = runner(*startup.description, std::move(handlers));
  if (!status) {
    std::fprintf(stderr, "Erro ao inicializar o Norvix Dock: %s\n", status.error().c_str());
    finish(101);
  }
  finish(*status);
}

}  // namespace norvix
