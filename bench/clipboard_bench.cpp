// The clipboard library at 1,000 clips, at 10,000 clips (5,000 pinned) and with 50 screenshots of
// 2 MiB previews: parsing and writing the document, the store's whole load and save through the
// file, and the two command paths as the bridge runs them (the reply text of
// load_clipboard_library; the request, the save and the event payload of save_clipboard_library).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "clipboard/clipboard.hpp"
#include "lib/commands.hpp"
#include "shell/bridge.hpp"
#include "shell/headless/headless.hpp"

namespace {

using norvix::ClipboardLibraryData;
using norvix::ClipboardService;
using norvix::ClipItem;

ClipboardLibraryData make_library() {
  ClipboardLibraryData lib = ClipboardLibraryData::default_library();
  const std::string preview = "data:image/png;base64," + std::string(4096, 'A');
  for (int i = 0; i < 1000; ++i) {
    ClipItem c;
    c.id = "clip-" + std::to_string(1700000000000LL + i);
    c.clip_type = i % 5 == 0 ? "code" : "text";
    c.content = "Texto copiado número " + std::to_string(i) + " com acentuação, \"aspas\" e uma linha\nnova.";
    c.pinned = i % 10 == 0;
    c.timestamp = "12:34";
    c.is_sensitive = i % 7 == 0;
    if (i % 3 == 0) c.shortcut = ";s" + std::to_string(i);
    if (i % 4 == 0) c.collection_id = "templates";
    if (i % 50 == 0) {
      c.clip_type = "image";
      c.content = "/tmp/norvix-clips/clip-" + std::to_string(1700000000000LL + i) + ".png";
      c.windows_path = c.wsl_path = c.content;
      c.image_preview = preview;
      c.dimensions = "1920x1080";
    }
    lib.clips.push_back(std::move(c));
  }
  return lib;
}

// Every clip kept: 5,000 pinned, 4,950 snippets, then the newest 50 others; texts of 40 to 400
// bytes with accents, quotes and line feeds.
ClipboardLibraryData make_large_library() {
  ClipboardLibraryData lib = ClipboardLibraryData::default_library();
  lib.clips.clear();
  const std::string words = "relatório da reunião com o cliente, \"proposta\" revisada e prazo de entrega\n";
  for (int i = 0; i < 10000; ++i) {
    ClipItem c;
    c.id = "clip-" + std::to_string(1765000000000LL + i);
    c.clip_type = i % 10 == 3 ? "code" : "text";
    for (int k = 0; k <= i % 5; ++k) c.content += words;
    c.content += std::to_string(i);
    c.pinned = i < 5000;
    c.timestamp = "09:30";
    c.is_sensitive = false;
    if (i >= 5000 && i < 9950) c.shortcut = ";s" + std::to_string(i);
    if (i % 7 == 0) c.collection_id = "templates";
    lib.clips.push_back(std::move(c));
  }
  return lib;
}

// The sample library and 50 image clips whose previews are 2 MiB data addresses.
ClipboardLibraryData make_preview_library() {
  ClipboardLibraryData lib = ClipboardLibraryData::default_library();
  static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uint32_t s = 25;
  for (int i = 0; i < 50; ++i) {
    ClipItem c;
    c.id = "clip-img-" + std::to_string(1765000000000LL + i);
    c.content = "/tmp/norvix-clips/clip-" + std::to_string(1765000000000LL + i) + ".png";
    c.clip_type = "image";
    c.pinned = false;
    c.timestamp = "09:30";
    c.is_sensitive = false;
    std::string preview = "data:image/png;base64,";
    preview.reserve(2 * 1024 * 1024);
    while (preview.size() < 2 * 1024 * 1024) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      preview += kBase64[s & 63];
    }
    c.image_preview = std::move(preview);
    c.windows_path = c.wsl_path = c.content;
    c.dimensions = "1920x1080";
    lib.clips.push_back(std::move(c));
  }
  return lib;
}

ClipboardLibraryData make(int shape) {
  switch (shape) {
    case 1:
      return make_large_library();
    case 2:
      return make_preview_library();
    default:
      return make_library();
  }
}

void BM_ClipboardLibraryRead(benchmark::State& state, int shape) {
  const std::string text = norvix::json::to_pretty(make(shape));
  for (auto _ : state) {
    auto lib = norvix::json::from_text<ClipboardLibraryData>(text);
    benchmark::DoNotOptimize(lib);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ClipboardLibraryWritePretty(benchmark::State& state, int shape) {
  const ClipboardLibraryData lib = make(shape);
  for (auto _ : state) {
    auto text = norvix::json::to_pretty(lib);
    benchmark::DoNotOptimize(text);
  }
}

void BM_ClipboardLibraryWriteCompact(benchmark::State& state, int shape) {
  const ClipboardLibraryData lib = make(shape);
  for (auto _ : state) {
    auto text = norvix::json::to_compact(lib);
    benchmark::DoNotOptimize(text);
  }
}

// The store through a real file in a temporary HOME: load reads and parses, save writes,
// flushes to disk and renames.
class TempHomeForBench {
 public:
  TempHomeForBench() {
    char tmpl[] = "/tmp/norvix-bench-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    if (const char* h = std::getenv("HOME")) old_ = h;
    ::setenv("HOME", dir_.c_str(), 1);
  }
  ~TempHomeForBench() {
    if (old_.empty())
      ::unsetenv("HOME");
    else
      ::setenv("HOME", old_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
  std::string old_;
};

void BM_ClipboardStoreLoad(benchmark::State& state, int shape) {
  TempHomeForBench home;
  if (!ClipboardService::save(make(shape)).ok()) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto lib = ClipboardService::load();
    benchmark::DoNotOptimize(lib);
  }
}

void BM_ClipboardStoreSave(benchmark::State& state, int shape) {
  TempHomeForBench home;
  const ClipboardLibraryData lib = make(shape);
  for (auto _ : state) {
    auto saved = ClipboardService::save(lib);
    benchmark::DoNotOptimize(saved);
  }
}

// What the page's bridge gets back: the reply text "[0,<value>]" that the GTK shell hands to WebKit.
class ReplyText final : public norvix::shell::Responder {
 public:
  void resolve(const norvix::json::Value& value) override { text = "[0," + norvix::json::dump_compact(value) + "]"; }
  void resolve_json(std::shared_ptr<const std::string> json) override { text = "[0," + *json + "]"; }
  void reject(const std::string& message) override { text = message; }
  std::string text;
};

struct CommandBench {
  TempHomeForBench home;
  norvix::shell::headless::HeadlessApp app;
  norvix::AppState state;
  CommandBench() {
    norvix::shell::WindowConfig main;
    main.label = "main";
    app.create_initial_window(main);
  }
};

// load_clipboard_library from the page's point of view, up to the text WebKit receives.
void BM_ClipboardCommandLoad(benchmark::State& bench, int shape) {
  CommandBench c;
  if (!ClipboardService::save(make(shape)).ok()) bench.SkipWithError("save failed");
  auto reply = std::make_shared<ReplyText>();
  for (auto _ : bench) {
    norvix::dispatch_command(
        c.app, c.state,
        norvix::shell::Invocation{"load_clipboard_library", norvix::json::Value::object(), "main", reply});
    benchmark::DoNotOptimize(reply->text);
  }
  bench.counters["reply_MiB"] = static_cast<double>(reply->text.size()) / (1024.0 * 1024.0);
}

// save_clipboard_library as the GTK shell runs it: the request text parsed and checked, the
// argument read, the file written, and the script that carries the event to the pages. (The
// headless shell would record the event as a tree, which the GTK shell never builds.)
void BM_ClipboardCommandSave(benchmark::State& bench, int shape) {
  TempHomeForBench home;
  const std::string request =
      R"({"cmd":"save_clipboard_library","args":{"data":)" + norvix::json::to_compact(make(shape)) + "}}";
  for (auto _ : bench) {
    auto message = norvix::json::Value::parse(request, nullptr, false);
    norvix::json::Value args = std::move(message["args"]);
    if (!norvix::json::check_nesting(args)) bench.SkipWithError("nesting");
    auto data = norvix::json::from_value<ClipboardLibraryData>(args["data"]);
    if (!data) bench.SkipWithError("argument");
    auto saved = ClipboardService::save(*data);
    std::string script = norvix::json::to_compact(*data);
    script.insert(0, "window.__NORVIX_IPC_DELIVER__&&window.__NORVIX_IPC_DELIVER__(\"clipboard-library-updated\",");
    script += ')';
    benchmark::DoNotOptimize(saved);
    benchmark::DoNotOptimize(script);
  }
}

#define NORVIX_CLIPBOARD_BENCH(fn)                                      \
  BENCHMARK_CAPTURE(fn, 1000_clips, 0)->Unit(benchmark::kMillisecond);  \
  BENCHMARK_CAPTURE(fn, 10000_clips, 1)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(fn, 50_previews_of_2MiB, 2)->Unit(benchmark::kMillisecond)->MinTime(0.5);

NORVIX_CLIPBOARD_BENCH(BM_ClipboardLibraryRead)
NORVIX_CLIPBOARD_BENCH(BM_ClipboardLibraryWritePretty)
NORVIX_CLIPBOARD_BENCH(BM_ClipboardLibraryWriteCompact)
NORVIX_CLIPBOARD_BENCH(BM_ClipboardStoreLoad)
NORVIX_CLIPBOARD_BENCH(BM_ClipboardStoreSave)
NORVIX_CLIPBOARD_BENCH(BM_ClipboardCommandLoad)
NORVIX_CLIPBOARD_BENCH(BM_ClipboardCommandSave)

// The library event after a save with 50 screenshots, for the dock's two pages: the pictures
// become addresses on the UI thread, once for both.
void BM_LibraryEventScriptsWithScreenshots(benchmark::State& state) {
  const auto payload = std::make_shared<const std::string>(norvix::json::to_compact(make_preview_library()));
  norvix::shell::bridge::Bridge bridge({}, nullptr);
  norvix::shell::bridge::Page main("main");
  norvix::shell::bridge::Page library("clipboard-library");
  const std::vector<const norvix::shell::bridge::Page*> pages = {&main, &library};
  for (auto _ : state) {
    benchmark::DoNotOptimize(bridge.event_scripts(pages, "clipboard-library-updated", payload));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(payload->size()));
}

BENCHMARK(BM_LibraryEventScriptsWithScreenshots)->Unit(benchmark::kMillisecond);

}  // namespace
