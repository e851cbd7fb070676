#pragma once
// CPU and memory readings for the system-statistics widget. The one stateful service of the
// core: a reader created once, refreshed in place on every request, behind a mutex.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "json/record.hpp"
#include "support/result.hpp"

namespace norvix {

struct SystemMetrics {
  float cpu_usage = 0;
  uint64_t memory_used_mb = 0;
  uint64_t memory_total_mb = 0;
  float memory_percentage = 0;
};
NORVIX_RECORD(SystemMetrics, cpu_usage, memory_used_mb, memory_total_mb, memory_percentage)

// What the sampler needs of the system: physical memory and overall processor usage only.
class SystemInfoReader {
 public:
  virtual ~SystemInfoReader() = default;
  virtual void refresh_memory() = 0;
  virtual void refresh_cpu_usage() = 0;
  // Busy share of all logical processors, in percent, between the last two CPU refreshes.
  virtual float global_cpu_usage() const = 0;
  virtual uint64_t total_memory() const = 0;  // bytes
  virtual uint64_t used_memory() const = 0;   // bytes
};

// Cumulative processor time from the first "cpu" line of <root>/stat.
struct CpuTimes {
  uint64_t busy = 0;
  uint64_t total = 0;
};

// The reader over a /proc folder (<root>/stat, <root>/meminfo). A file that cannot be read
// leaves the figures of the last good refresh in place.
class ProcSystemInfoReader : public SystemInfoReader {
 public:
  explicit ProcSystemInfoReader(std::filesystem::path root = "/proc");
  void refresh_memory() override;
  void refresh_cpu_usage() override;
  float global_cpu_usage() const override { return cpu_usage_; }
  uint64_t total_memory() const override { return total_bytes_; }
  uint64_t used_memory() const override { return used_bytes_; }

  static std::optional<CpuTimes> parse_stat(std::string_view text);
  // {total, used} in bytes from meminfo text.
  static std::optional<std::pair<uint64_t, uint64_t>> parse_meminfo(std::string_view text);
  // Percentage between two snapshots: 0 when no time passed, clamped to 0..100, never NaN.
  static float usage_between(const CpuTimes& before, const CpuTimes& after);

 private:
  std::filesystem::path root_;
  std::optional<CpuTimes> last_cpu_;
  float cpu_usage_ = 0;
  uint64_t total_bytes_ = 0;
  uint64_t used_bytes_ = 0;
};

class MetricsService {
 public:
  // The reader over /proc, refreshed once so that the first request has a CPU baseline.
  static std::unique_ptr<MetricsService> create();
  // The same over another /proc-like folder.
  static std::unique_ptr<MetricsService> create_with_source(std::filesystem::path proc_root);
  static std::unique_ptr<MetricsService> create_with_reader(std::unique_ptr<SystemInfoReader> reader);

  MetricsService(const MetricsService&) = delete;
  MetricsService& operator=(const MetricsService&) = delete;

  // One reading under the lock. Fails only after an earlier reading broke off inside it.
  Result<SystemMetrics> get_metrics();

  // The arithmetic of one reading from the reader's figures.
  static SystemMetrics compute(float cpu_usage, uint64_t total_bytes, uint64_t used_bytes);

 private:
  explicit MetricsService(std::shared_ptr<SystemInfoReader> reader);

  std::mutex mutex_;
  bool poisoned_ = false;  // set when a reading threw while holding the lock
  std::shared_ptr<SystemInfoReader> reader_;
};

}  // namespace norvix
