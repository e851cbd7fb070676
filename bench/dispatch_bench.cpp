// The dispatcher's own cost on the headless shell for the two calls the dock makes most:
// the pointer poll (every 45 ms and on every mouse move) and the settings load.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "lib/commands.hpp"
#include "shell/bridge.hpp"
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

namespace {

// A library event after a save, for one page, with 50 screenshots of 2 MB: the pictures become
// addresses on the UI thread, once per page the event goes to.
void BM_LibraryEventScriptWithScreenshots(benchmark::State& bench) {
  std::string library = R"({"clips":[)";
  for (int i = 0; i < 50; ++i) {
    std::string picture(2 * 1024 * 1024, 'A');
    picture[i] = 'B';  // each its own
    library +=
        R"({"id":"clip-)" + std::to_string(i) + R"(","image_preview":"data:image/png;base64,)" + picture + R"("},)";
  }
  library.back() = ']';
  library += R"(,"collections":[]})";
  const auto payload = std::make_shared<const std::string>(std::move(library));
  norvix::shell::bridge::Bridge bridge({}, nullptr);
  norvix::shell::bridge::Page page("main");
  for (auto _ : bench) {
    benchmark::DoNotOptimize(bridge.event_script(page, "clipboard-library-updated", payload));
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * static_cast<int64_t>(payload->size()));
}

BENCHMARK(BM_LibraryEventScriptWithScreenshots)->Unit(benchmark::kMillisecond);

}  // namespace
