// placeholder
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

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

class MetricsService {
 public:
  static std::unique_ptr<MetricsService> create();
  Result<SystemMetrics> get_metrics();
  MetricsService(const MetricsService&) = delete;
  MetricsService& operator=(const MetricsService&) = delete;

 private:
  MetricsService() = default;
  std::mutex mutex_;
};

}  // namespace norvix
