// The clipboard library at 1,000 clips: parsing and writing the document, and the store's
// whole load and save through the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "clipboard/clipboard.hpp"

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

void BM_ClipboardLibraryRead1000(benchmark::State& state) {
  const std::string text = norvix::json::to_pretty(make_library());
  for (auto _ : state) {
    auto lib = norvix::json::from_text<ClipboardLibraryData>(text);
    benchmark::DoNotOptimize(lib);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ClipboardLibraryRead1000)->Unit(benchmark::kMicrosecond);

void BM_ClipboardLibraryWritePretty1000(benchmark::State& state) {
  const ClipboardLibraryData lib = make_library();
  for (auto _ : state) {
    auto text = norvix::json::to_pretty(lib);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ClipboardLibraryWritePretty1000)->Unit(benchmark::kMicrosecond);

void BM_ClipboardLibraryWriteCompact1000(benchmark::State& state) {
  const ClipboardLibraryData lib = make_library();
  for (auto _ : state) {
    auto text = norvix::json::to_compact(lib);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ClipboardLibraryWriteCompact1000)->Unit(benchmark::kMicrosecond);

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

void BM_ClipboardStoreLoad1000(benchmark::State& state) {
  TempHomeForBench home;
  if (!ClipboardService::save(make_library()).ok()) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto lib = ClipboardService::load();
    benchmark::DoNotOptimize(lib);
  }
}
BENCHMARK(BM_ClipboardStoreLoad1000)->Unit(benchmark::kMicrosecond);

void BM_ClipboardStoreSave1000(benchmark::State& state) {
  TempHomeForBench home;
  const ClipboardLibraryData lib = make_library();
  for (auto _ : state) {
    auto saved = ClipboardService::save(lib);
    benchmark::DoNotOptimize(saved);
  }
}
BENCHMARK(BM_ClipboardStoreSave1000)->Unit(benchmark::kMicrosecond);

}  // namespace
