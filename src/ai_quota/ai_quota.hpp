#pragma once
// The AI-usage quota entries: four built-in entries, personalised only by whether two local
// files are present.
#include <cstdint>
#include <filesystem>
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
  bool operator==(const AIQuotaInfo&) const = default;
};
NORVIX_RECORD(AIQuotaInfo, id, name, used_requests, total_requests, used_percentage, resets_in, status,
              cost_estimate_usd, source)

struct AIQuotaCollector {
  // Always the four entries "claude", "cursor", "openai", "gemini", in that order. Never fails.
  static std::vector<AIQuotaInfo> collect_all_quotas();

  // Whether a credentials file counts: readable UTF-8 holding one JSON object with a top-level
  // "sessionKey" or "accessToken". The values are never kept; the buffer is wiped after the test.
  static bool credentials_file_counts(const std::filesystem::path& path);
};

}  // namespace norvix
