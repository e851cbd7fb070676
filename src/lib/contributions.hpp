#pragma once
// The body of the command get_github_contributions: the user name rules, the request through
// curl and the nine-by-four grid of the last 36 days.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "support/result.hpp"

namespace norvix {

// The service's reply, as far as it is read.
struct TotalObj {
  std::optional<uint32_t> lastYear;  // NOLINT(readability-identifier-naming): the service's key
};
NORVIX_RECORD(TotalObj, lastYear)

struct DayItem {
  uint32_t level = 0;
};
NORVIX_RECORD(DayItem, level)

struct ApiResponse {
  std::optional<TotalObj> total;
  std::optional<std::vector<DayItem>> contributions;
};
NORVIX_RECORD(ApiResponse, total, contributions)

struct GitHubContributionsPayload {
  uint32_t total_contributions = 0;
  std::vector<std::vector<uint32_t>> weeks;
  std::string username;
  bool operator==(const GitHubContributionsPayload&) const = default;
};
NORVIX_RECORD(GitHubContributionsPayload, total_contributions, weeks, username)

namespace contributions {

inline constexpr size_t kWeeks = 9;
inline constexpr size_t kDaysPerWeek = 4;

// Trims, drops leading "@"s and checks [A-Za-z0-9-]+; nullopt when the name is not usable.
std::optional<std::string> clean_username(std::string_view raw);

// The payload for whatever curl printed; an unreadable reply gives zeros.
GitHubContributionsPayload build_payload(std::string_view curl_stdout, std::string username);

}  // namespace contributions

// The whole command body. `username` null, absent or blank falls back to the settings and then
// to the built-in default.
Result<GitHubContributionsPayload> get_github_contributions(const std::optional<std::string>& username);

}  // namespace norvix
