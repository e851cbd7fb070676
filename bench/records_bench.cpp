// Record layer: reading and writing the default settings and a library-sized document.
#include <benchmark/benchmark.h>

#include "config/config.hpp"

namespace {

using norvix::AppConfig;

void BM_ReadDefaultConfig(benchmark::State& state) {
  // The text is built before the timed loop, so only parsing is measured. It is the indented form,
  // and its white space counts in the bytes processed below.
  const std::string text = norvix::json::to_pretty(AppConfig::default_config());
  for (auto _ : state) {
    // The parsed value lives for one pass only, so freeing its strings is part of the measured
    // time.
    auto c = norvix::json::from_text<AppConfig>(text);
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadDefaultConfig);

void BM_WriteDefaultConfigPretty(benchmark::State& state) {
  const AppConfig c = AppConfig::default_config();
  for (auto _ : state) {
    auto s = norvix::json::to_pretty(c);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_WriteDefaultConfigPretty);

void BM_WriteDefaultConfigCompact(benchmark::State& state) {
  const AppConfig c = AppConfig::default_config();
  for (auto _ : state) {
    auto s = norvix::json::to_compact(c);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_WriteDefaultConfigCompact);

// 1,000 records of the shape of a clip, so the layer's cost at library size shows.
struct BenchClip {
  std::string id, content, clip_type;
  bool pinned = false;
  std::string timestamp;
  std::optional<bool> is_sensitive;
  // Left empty unless make_clips sets them: there only shortcut and collection_id get a value, and
  // the other optional fields stay absent.
  std::optional<std::string> image_preview, windows_path, wsl_path, dimensions, ocr_text, shortcut, collection_id;
};
NORVIX_RECORD(BenchClip, id, content, clip_type, pinned, timestamp, is_sensitive, image_preview, windows_path, wsl_path,
              dimensions, ocr_text, shortcut, collection_id)

std::vector<BenchClip> make_clips() {
  // The content depends on the index alone, so the read and write benchmarks work on equal data.
  // Of the 1,000 clips 200 are code, 100 pinned, 334 have a shortcut and 250 a collection. Clip 60
  // meets all four conditions, clip 61 none.
  std::vector<BenchClip> clips;
  for (int i = 0; i < 1000; ++i) {
    BenchClip c;
    // The LL suffix keeps the sum in 64 bits; the ids run from clip-1700000000000 to
    // clip-1700000000999, all of one length.
    c.id = "clip-" + std::to_string(1700000000000LL + i);
    c.content = "Texto copiado número " + std::to_string(i) + " com acentuação e \"aspas\" e uma linha\nnova.";
    c.clip_type = i % 5 == 0 ? "code" : "text";
    c.pinned = i % 10 == 0;
    c.timestamp = "12:34";
    if (i % 3 == 0) c.shortcut = ";s" + std::to_string(i);
    if (i % 4 == 0) c.collection_id = "templates";
    clips.push_back(std::move(c));
  }
  return clips;
}

void BM_ReadThousandClips(benchmark::State& state) {
  const std::string text = norvix::json::to_pretty(make_clips());
  for (auto _ : state) {
    auto c = norvix::json::from_text<std::vector<BenchClip>>(text);
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadThousandClips)->Unit(benchmark::kMicrosecond);

void BM_WriteThousandClipsPretty(benchmark::State& state) {
  // Made once outside the loop, so the cost of building the clips stays out of the write figure.
  const auto clips = make_clips();
  for (auto _ : state) {
    auto s = norvix::json::to_pretty(clips);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_WriteThousandClipsPretty)->Unit(benchmark::kMicrosecond);

}  // namespace
