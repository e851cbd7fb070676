// placeholder
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "support/result.hpp"

namespace norvix {

struct GitHubContributionsPayload {
  uint32_t total_contributions = 0;
  std::vector<std::vector<uint32_t>> weeks;
  std::string username;
};
NORVIX_RECORD(GitHubContributionsPayload, total_contributions, weeks, username)

Result<GitHubContributionsPayload> get_github_contributions(const std::optional<std::string>& username);

}  // namespace norvix
