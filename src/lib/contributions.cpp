#include "lib/contributions.hpp"

#include <algorithm>

#include "config/config.hpp"
#include "support/process.hpp"
#include "support/settings.hpp"
#include "support/text.hpp"

namespace norvix {

namespace contributions {

std::optional<std::string> clean_username(std::string_view raw) {
  std::string_view name = text::trim(raw);
  while (!name.empty() && name.front() == '@') name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return std::nullopt;
  }
  return std::string(name);
}

GitHubContributionsPayload build_payload(std::string_view curl_stdout, std::string username) {
  const std::string body = text::utf8_lossy(curl_stdout);
  // Whatever arrived (an error page, nothing at all) reads as a reply without totals or days.
  const auto reply = json::from_text<ApiResponse>(text::trim(body));

  GitHubContributionsPayload out;
  out.username = std::move(username);
  std::vector<uint32_t> levels;
  if (reply) {
    if (reply->total && reply->total->lastYear) out.total_contributions = *reply->total->lastYear;
    if (reply->contributions) {
      const auto& days = *reply->contributions;
      const size_t keep = std::min(days.size(), kWeeks * kDaysPerWeek);
      for (size_t i = days.size() - keep; i < days.size(); ++i) levels.push_back(days[i].level);
    }
  }
  levels.resize(kWeeks * kDaysPerWeek, 0);
  for (size_t w = 0; w < kWeeks; ++w) {
    out.weeks.emplace_back(levels.begin() + static_cast<std::ptrdiff_t>(w * kDaysPerWeek),
                           levels.begin() + static_cast<std::ptrdiff_t>((w + 1) * kDaysPerWeek));
  }
  return out;
}

}  // namespace contributions

Result<GitHubContributionsPayload> get_github_contributions(const std::optional<std::string>& username) {
  std::string chosen;
  if (username && !text::trim(*username).empty()) {
    chosen = *username;
  } else {
    // A configured name is taken even when blank, and then fails the check; the built-in
    // default only stands in for a name that is not configured at all.
    const auto configured = ConfigService::load().github_username;
    chosen = configured ? *configured : settings::get().default_github_username;
  }
  const auto name = contributions::clean_username(chosen);
  if (!name) return err("Nome de usuário GitHub inválido");

  const std::string url = settings::get().contributions_api_url + "/v4/" + *name + "?y=last";
  const auto result = process::output(
      {"curl", {"-sSL", "--max-time", "10", url}, {}, std::chrono::seconds(10) + process::kOwnLimitGrace});
  if (!result) return err("Erro ao consultar curl: " + result.error());
  // Neither the exit status nor standard error matter: the body, if any, is on standard output.
  return contributions::build_payload(result->stdout_bytes, *name);
}

}  // namespace norvix
