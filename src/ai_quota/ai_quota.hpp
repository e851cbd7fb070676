// placeholder
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace norvix {

struct AIQuotaInfo {
  std::string id;
  std::string name;
  uint32_t used_requests = 0;
  uint32_t total_requests = 0;
  uint32_t used_percentage = 0;
  std::string resets_in;
  std::string status;
  std::optional<double> cost_estimate_usd;
  std::string source;
};
NORVIX_RECORD(AIQuotaInfo, id, name, used_requests, total_requests, used_percentage, resets_in, status,
              cost_estimate_usd, source)

struct AIQuotaCollector {
  static std::vector<AIQuotaInfo> collect_all_quotas();
};

}  // namespace norvix
