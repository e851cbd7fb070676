// The dispatcher's own cost on the headless shell for the two calls the dock makes most:
// the pointer poll (every 45 ms and on every mouse move) and the settings load.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "lib/commands.hpp"
#include "shell/headless/headless.hpp"

namespace {

class NullResponder final : public norvix::shell::Responder {
 public:
  void resolve(const norvix::json::Value& v) override { benchmark::DoNotOptimize(v); }
  void reject(const std::string& m) override { benchmark::DoNotOptimize(m); }
};

// A throw-away HOME so that the settings file is ours.
void use_temporary_home() {
  static const std::string home = [] {
    std::string tmpl = "/tmp/norvix-bench-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    ::setenv("HOME", tmpl.c_str(), 1);
    return tmpl;
  }();
}

void dispatch_loop(benchmark::State& bench, const std::string& command) {
  use_temporary_home();
  norvix::shell::headless::HeadlessApp app;
  norvix::shell::WindowConfig main;
  main.label = "main";
  app.create_initial_window(main);
  auto desktop = app.desktop();
  desktop.pointer = {300.5, 200.25};
  app.set_desktop(desktop);
  norvix::AppState state;
  state.metrics_service = norvix::MetricsService::create();
  auto responder = std::make_shared<NullResponder>();
  const norvix::json::Value args = norvix::json::Value::object();
  for (auto _ : bench) {
    benchmark::DoNotOptimize(
        norvix::dispatch_command(app, state, norvix::shell::Invocation{command, args, "main", responder}));
  }
}

void BM_DispatchGetCursorInWindow(benchmark::State& bench) {
  dispatch_loop(bench, "get_cursor_in_window");
}
void BM_DispatchLoadConfig(benchmark::State& bench) {
  dispatch_loop(bench, "load_config");
}

BENCHMARK(BM_DispatchGetCursorInWindow);
BENCHMARK(BM_DispatchLoadConfig);

}  // namespace
