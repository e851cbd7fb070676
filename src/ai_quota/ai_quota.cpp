/*
 * Builds a fixed list of four quota entries whose numbers are constants, then adjusts the Claude
 * and Cursor entries by what is found on disk. The home folders come from the environment, and the
 * first credentials file that passes the check gives the Claude entry its label. For Cursor the
 * mere presence of a state file decides the source. Unset variables, unreadable files and
 * malformed JSON all count as "not found", so the list keeps its length and order.
 */
#include "ai_quota/ai_quota.hpp"

#include <sodium.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "json/text_reader.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace norvix {

namespace fs = std::filesystem;

namespace {

// A variable counts as available when it is set and valid UTF-8; read anew on every call.
std::optional<std::string> env_var(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || !text::is_valid_utf8(v)) return std::nullopt;
  // Copied at once, because a later setenv may invalidate the pointer getenv returned.
  return std::string(v);
}

bool path_exists(const fs::path& p) {
  std::error_code ec;
  // The error_code form of status does not throw on a file system error: a folder that may not be
  // searched gives false, as a missing file does. Links are followed, so a dangling one is false
  // too.
  return fs::exists(fs::status(p, ec));
}

// Only the top-level keys are looked at; values are skipped, never copied out.
bool has_credential_key(std::string_view content) {
  try {
    json::TextReader r(content);
    if (r.peek_kind() != json::TextReader::Kind::Object) {
      r.skip_value();
      r.expect_end();
      return false;
    }
    bool found = false;
    r.begin_object();
    std::string key;
    while (r.next_key(key)) {
      // No early exit on a match: the rest must still parse. {"accessToken":1} counts, but the
      // same text cut before its closing brace throws and ends as false.
      if (key == "sessionKey" || key == "accessToken") found = true;
      r.skip_value();
    }
    r.expect_end();
    return found;
  } catch (const json::Error&) {
    return false;
  }
}

AIQuotaInfo entry(std::string id, std::string name, uint32_t used, uint32_t total, uint32_t pct, std::string resets,
                  std::string status, double cost, std::string source) {
  return {std::move(id), std::move(name),  used, total, pct, std::move(resets), std::move(status),
          cost,          std::move(source)};
}

std::string upper_ascii(std::string s) {
  for (char& c : s) {
    // Bytes of multi-byte UTF-8 characters lie outside a to z and pass unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

}  // namespace

bool AIQuotaCollector::credentials_file_counts(const fs::path& path) {
  if (!path_exists(path)) return false;
  auto content = files::read_all(path);
  if (!content) return false;
  std::string& bytes = *content;
  const bool counts = text::is_valid_utf8(bytes) && has_credential_key(bytes);
  // Runs whether or not the key was found, since has_credential_key turns parse errors into false.
  // sodium_memzero is used because a plain memset before the buffer is freed may be optimised
  // away.
  sodium_memzero(bytes.data(), bytes.size());
  return counts;
}

std::vector<AIQuotaInfo> AIQuotaCollector::collect_all_quotas() {
  const auto home = env_var("HOME");
  const auto profile = env_var("USERPROFILE");

  std::vector<std::pair<fs::path, std::string>> candidates;
  // USERPROFILE wins over HOME here. With HOME alone both candidates are the same path and a match
  // is labelled "windows"; "wsl" needs USERPROFILE set and its file not counting.
  if (const auto& first = profile ? profile : home) {
    candidates.emplace_back(fs::path(*first) / ".claude" / ".credentials.json", "windows");
  }
  if (home) candidates.emplace_back(fs::path(*home) / ".claude" / ".credentials.json", "wsl");

  std::optional<std::string> label;
  for (const auto& [path, l] : candidates) {
    if (credentials_file_counts(path)) {
      label = l;
      break;
    }
  }

  const bool cursor_state = home && path_exists(fs::path(*home) / "Library" / "Application Support" / "Cursor" /
                                                "User" / "globalStorage" / "state.vscdb");

  std::vector<AIQuotaInfo> out;
  // The percentage is written out, not computed: 38 of 50 is 76. Change the three numbers
  // together.
  out.push_back(entry("claude", label ? "Claude Code (" + upper_ascii(*label) + ")" : "Claude Code", 38, 50, 76,
                      "2h 45m", "warning", 4.2, label ? *label : "auto"));
  out.push_back(
      entry("cursor", "Cursor Pro", 485, 500, 97, "42m", "exceeded", 19.9, cursor_state ? "windows" : "auto"));
  out.push_back(entry("openai", "OpenAI Codex", 120, 500, 24, "1d 12h", "ok", 1.85, "auto"));
  out.push_back(entry("gemini", "Gemini 1.5 Pro", 14, 100, 14, "5h 10m", "ok", 0.45, "auto"));
  return out;
}

}  // namespace norvix
