/*
 * Turns the kernel's processor and memory counters into the figures shown to the user. A request
 * locks the service, has the reader refresh both sources, then converts the reader's numbers to
 * MiB and percentages. Processor use is the difference between two successive samples, so the
 * reader keeps the last one and creation takes the first. Unreadable or malformed sources leave
 * the earlier figures standing, while an exception during a request disables the service for good.
 */
#include "system/metrics.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include "support/files.hpp"

namespace norvix {

namespace {

constexpr const char* kPoisoned = "poisoned lock: another task failed inside";

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// Splits a line at runs of blanks.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

std::optional<uint64_t> number(std::string_view s) {
  uint64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole word must be decimal digits: an empty word, "-1", "12kB" or a value past 64 bits
  // gives nullopt.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
  // Compares before adding, because the unsigned sum would wrap to a small number.
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

uint64_t kib_to_bytes(uint64_t kib) {
  return kib > std::numeric_limits<uint64_t>::max() / 1024 ? std::numeric_limits<uint64_t>::max() : kib * 1024;
}

template <class F>
void for_each_line(std::string_view text, F&& f) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline is still passed on; a final newline adds no empty line after
    // it.
    if (end == std::string_view::npos) end = text.size();
    f(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

// ---------------------------------------------------------------- reader over /proc

ProcSystemInfoReader::ProcSystemInfoReader(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<CpuTimes> ProcSystemInfoReader::parse_stat(std::string_view text) {
  std::optional<CpuTimes> out;
  for_each_line(text, [&](std::string_view line) {
    // The first usable line wins; the rest of the text is skipped.
    if (out) return;
    const auto w = words(line);
    // The aggregate line of all processors; the per-processor lines are "cpu0", "cpu1", ...
    if (w.empty() || w[0] != "cpu") return;
    // user nice system idle iowait irq softirq steal; guest time is already inside user and nice.
    uint64_t fields[8] = {};
    size_t n = 0;
    for (size_t i = 1; i < w.size() && n < 8; ++i, ++n) {
      const auto v = number(w[i]);
      // Leaves only the lambda: one malformed field discards this line, not the whole parse.
      if (!v) return;
      fields[n] = *v;
    }
    // The first four fields reach up to idle, without which no usage can be told. Later ones that
    // are absent stay 0.
    if (n < 4) return;
    uint64_t total = 0;
    for (size_t i = 0; i < n; ++i) total = saturating_add(total, fields[i]);
    // Waiting for I/O counts as idle. "cpu 10 0 5 80 5" has total 100 and idle 85, so busy is 15.
    const uint64_t idle = saturating_add(fields[3], fields[4]);
    out = CpuTimes{total > idle ? total - idle : 0, total};
  });
  return out;
}

std::optional<std::pair<uint64_t, uint64_t>> ProcSystemInfoReader::parse_meminfo(std::string_view text) {
  std::optional<uint64_t> total, available, free, buffers, cached;
  for_each_line(text, [&](std::string_view line) {
    const auto w = words(line);
    if (w.size() < 2) return;
    const auto v = number(w[1]);
    if (!v) return;
    if (w[0] == "MemTotal:")
      total = kib_to_bytes(*v);
    else if (w[0] == "MemAvailable:")
      available = kib_to_bytes(*v);
    else if (w[0] == "MemFree:")
      free = kib_to_bytes(*v);
    else if (w[0] == "Buffers:")
      buffers = kib_to_bytes(*v);
    else if (w[0] == "Cached:")
      cached = kib_to_bytes(*v);
  });
  // Without a total there is nothing to measure against; the other fields may be absent.
  if (!total) return std::nullopt;
  // Kernels before 3.14 have no MemAvailable; free plus page cache is the usual estimate there.
  const uint64_t avail =
      available ? *available
                : saturating_add(saturating_add(free.value_or(0), buffers.value_or(0)), cached.value_or(0));
  // The pair is total and used, in bytes. Used stops at 0 if more is reported available than
  // exists.
  return std::make_pair(*total, *total > avail ? *total - avail : 0);
}

float ProcSystemInfoReader::usage_between(const CpuTimes& before, const CpuTimes& after) {
  // Equal or backward totals answer 0, which also prevents a division by zero below.
  if (after.total <= before.total) return 0.0f;
  const double dt = static_cast<double>(after.total - before.total);
  const double db = after.busy > before.busy ? static_cast<double>(after.busy - before.busy) : 0.0;
  // From busy 15 of 100 to busy 65 of 200: 50 / 100 * 100 = 50 percent.
  const double pct = db / dt * 100.0;
  if (!std::isfinite(pct)) return 0.0f;
  return static_cast<float>(std::clamp(pct, 0.0, 100.0));
}

void ProcSystemInfoReader::refresh_memory() {
  const auto text = files::read_all(root_ / "meminfo");
  // A failed read keeps the last good figures instead of showing zero.
  if (!text) return;
  if (const auto mem = parse_meminfo(*text)) {
    total_bytes_ = mem->first;
    used_bytes_ = mem->second;
  }
}

void ProcSystemInfoReader::refresh_cpu_usage() {
  const auto text = files::read_all(root_ / "stat");
  if (!text) return;
  const auto now = parse_stat(*text);
  // last_cpu_ is left alone too, so the next good sample measures over the longer interval.
  if (!now) return;
  // Must come before last_cpu_ is replaced, or the sample would be compared with itself. The first
  // sample has no predecessor and gives 0.
  cpu_usage_ = last_cpu_ ? usage_between(*last_cpu_, *now) : 0.0f;
  last_cpu_ = now;
}

// ---------------------------------------------------------------- sampler

MetricsService::MetricsService(std::shared_ptr<SystemInfoReader> reader) : reader_(std::move(reader)) {}

std::unique_ptr<MetricsService> MetricsService::create() {
  return create_with_source("/proc");
}

std::unique_ptr<MetricsService> MetricsService::create_with_source(std::filesystem::path proc_root) {
  return create_with_reader(std::make_unique<ProcSystemInfoReader>(std::move(proc_root)));
}

std::unique_ptr<MetricsService> MetricsService::create_with_reader(std::unique_ptr<SystemInfoReader> reader) {
  // The first refresh gives the first request its starting point for the processor figure.
  reader->refresh_memory();
  // An exception here reaches the caller of create(); only get_metrics() turns one into an error.
  reader->refresh_cpu_usage();
  return std::unique_ptr<MetricsService>(new MetricsService(std::shared_ptr<SystemInfoReader>(std::move(reader))));
}

SystemMetrics MetricsService::compute(float cpu_usage, uint64_t total_bytes, uint64_t used_bytes) {
  SystemMetrics m;
  m.cpu_usage = std::isfinite(cpu_usage) ? cpu_usage : 0.0f;
  // Shifting by 20 divides by 1 MiB and rounds down, so a total under 1 MiB becomes 0 and needs
  // the check below. With 2048 of 8192 MiB the percentage is 25.
  m.memory_used_mb = used_bytes >> 20;
  m.memory_total_mb = total_bytes >> 20;
  // From the rounded-down MiB figures, in 32-bit arithmetic.
  m.memory_percentage = m.memory_total_mb == 0
                            ? 0.0f
                            : static_cast<float>(m.memory_used_mb) / static_cast<float>(m.memory_total_mb) * 100.0f;
  return m;
}

Result<SystemMetrics> MetricsService::get_metrics() {
  // Held through refresh and reads, so another request cannot change the reader between them.
  std::lock_guard lock(mutex_);
  // Checked under the lock; nothing here clears the flag, so after one exception each later
  // request fails without touching the reader.
  if (poisoned_) return err(kPoisoned);
  try {
    reader_->refresh_memory();
    reader_->refresh_cpu_usage();
    return compute(reader_->global_cpu_usage(), reader_->total_memory(), reader_->used_memory());
  } catch (...) {
    // The reader may be half refreshed: no later reading trusts it. This call answers an error
    // instead of letting the exception take the UI thread down.
    poisoned_ = true;
    return err(kPoisoned);
  }
}

}  // namespace norvix
