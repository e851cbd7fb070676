// The AI-quota entries: the four fixed entries and what the two local probes change.
#include <gtest/gtest.h>

#include "ai_quota/ai_quota.hpp"
#include "support/harness.hpp"

namespace norvix {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

// With HOME pointing at a new, empty folder and USERPROFILE unset, neither probe finds a file, so
// each source stays "auto". The whole list is compared as one string, which makes entry order, key
// order and number format part of the check. Percentages agree with the counts: 38 of 50 gives 76,
// 485 of 500 gives 97.
TEST(DesktopQuota, FixedEntriesAndJson) {
  TempDir home;
  // HOME is replaced so that credentials or editor state of the person running the tests cannot
  // change the entries.
  ScopedEnv h("HOME", home.path().string());
  ScopedEnv p("USERPROFILE", std::nullopt);
  EXPECT_EQ(json::to_compact(AIQuotaCollector::collect_all_quotas()),
            R"([{"id":"claude","name":"Claude Code","used_requests":38,"total_requests":50,"used_percentage":76,)"
            R"("resets_in":"2h 45m","status":"warning","cost_estimate_usd":4.2,"source":"auto"},)"
            R"({"id":"cursor","name":"Cursor Pro","used_requests":485,"total_requests":500,"used_percentage":97,)"
            R"("resets_in":"42m","status":"exceeded","cost_estimate_usd":19.9,"source":"auto"},)"
            R"({"id":"openai","name":"OpenAI Codex","used_requests":120,"total_requests":500,"used_percentage":24,)"
            R"("resets_in":"1d 12h","status":"ok","cost_estimate_usd":1.85,"source":"auto"},)"
            R"({"id":"gemini","name":"Gemini 1.5 Pro","used_requests":14,"total_requests":100,"used_percentage":14,)"
            R"("resets_in":"5h 10m","status":"ok","cost_estimate_usd":0.45,"source":"auto"}])");
}

// One file body, written as is, and whether it should be taken as a credentials file.
struct ContentCase {
  const char* label;
  std::string content;
  bool counts;
};

// The whole file must parse as one JSON object with accessToken or sessionKey at its top level,
// spelled exactly so. The value is not looked at, so null counts. Surrounding white space is
// accepted, while other trailing text or a byte that is not UTF-8 makes the file count for
// nothing.
TEST(DesktopQuota, CredentialsFileTest) {
  const std::vector<ContentCase> cases = {
      {"access token", R"({"accessToken":"abc"})", true},
      {"session key null", R"({"sessionKey":null})", true},
      {"among other keys, white space around", " \n{\"a\":[1,2],\"sessionKey\":{\"x\":1}}\r\n", true},
      {"only nested", R"({"claudeAiOauth":{"accessToken":"abc"}})", false},
      {"neither key", R"({"token":"abc"})", false},
      {"top-level array", R"([{"accessToken":"abc"}])", false},
      {"invalid JSON", R"({"accessToken":})", false},
      {"trailing text", R"({"accessToken":"abc"} x)", false},
      {"empty", "", false},
      {"not UTF-8", "{\"accessToken\":\"\xFF\"}", false},
      {"key case matters", R"({"AccessToken":"abc"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    write_file(dir / "c.json", c.content);
    EXPECT_EQ(AIQuotaCollector::credentials_file_counts(dir / "c.json"), c.counts);
  }
  // This folder stays empty, so missing.json does not exist. Both unreadable paths must give
  // false; an exception would fail the test.
  TempDir dir;
  EXPECT_FALSE(AIQuotaCollector::credentials_file_counts(dir / "missing.json"));
  EXPECT_FALSE(AIQuotaCollector::credentials_file_counts(dir.path()));  // a folder cannot be read
}

// One arrangement of the two home folders and the labels the first two entries should then carry.
struct ProbeCase {
  const char* label;
  // Also decides how a file under HOME is labelled: WSL when USERPROFILE is set, WINDOWS when it
  // is not.
  bool profile_set;
  const char* profile_file;  // content of USERPROFILE/.claude/.credentials.json, nullptr for none
  const char* home_file;     // content of HOME/.claude/.credentials.json
  bool cursor_file;          // HOME/.../globalStorage/state.vscdb (as a folder when false_as_dir)
  bool cursor_as_folder;
  const char* claude_name;
  const char* claude_source;
  const char* cursor_source;
};

// The profile file is tried first and gives WINDOWS. If it is absent or does not count, the file
// under HOME is tried. The "[]" case is valid JSON but not an object, so the search goes on to
// HOME and ends in WSL.
TEST(DesktopQuota, ProbesPersonaliseTwoEntries) {
  const char* good = R"({"accessToken":"t"})";
  const std::vector<ProbeCase> cases = {
      {"no files", true, nullptr, nullptr, false, false, "Claude Code", "auto", "auto"},
      {"home file without USERPROFILE", false, nullptr, good, false, false, "Claude Code (WINDOWS)", "windows", "auto"},
      {"profile without file, home with one", true, nullptr, good, false, false, "Claude Code (WSL)", "wsl", "auto"},
      {"profile file wins", true, good, good, false, false, "Claude Code (WINDOWS)", "windows", "auto"},
      {"invalid profile file passed over", true, "[]", good, false, false, "Claude Code (WSL)", "wsl", "auto"},
      {"editor state file", true, nullptr, nullptr, true, false, "Claude Code", "auto", "windows"},
      {"editor state folder", true, nullptr, nullptr, true, true, "Claude Code", "auto", "windows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir home;
    TempDir profile;
    ScopedEnv h("HOME", home.path().string());
    // The explicit optional type is needed because a string and nullopt have no common type for
    // the conditional.
    ScopedEnv p("USERPROFILE", c.profile_set ? std::optional<std::string>(profile.path().string()) : std::nullopt);
    if (c.profile_file) write_file(profile / ".claude/.credentials.json", c.profile_file);
    if (c.home_file) write_file(home / ".claude/.credentials.json", c.home_file);
    const fs::path state = home / "Library/Application Support/Cursor/User/globalStorage/state.vscdb";
    if (c.cursor_file) {
      // An empty file and a folder must both turn the source to "windows", so existence alone
      // decides and no content is needed.
      if (c.cursor_as_folder)
        fs::create_directories(state);
      else
        write_file(state, "");
    }
    const auto q = AIQuotaCollector::collect_all_quotas();
    // Stops here on a wrong size, since the lines below index up to q[3].
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].name, c.claude_name);
    EXPECT_EQ(q[0].source, c.claude_source);
    EXPECT_EQ(q[1].source, c.cursor_source);
    EXPECT_EQ(q[1].name, "Cursor Pro");
    // A probe hit changes name and source only; the usage figure stays at its fixed value.
    EXPECT_EQ(q[0].used_requests, 38u);
    EXPECT_EQ(q[2].source, "auto");
    EXPECT_EQ(q[3].source, "auto");
  }
}

// With both variables unset the probes have no base folder to look in, and the call must still
// return the four entries unchanged.
TEST(DesktopQuota, NoHomeNoProfile) {
  ScopedEnv h("HOME", std::nullopt);
  ScopedEnv p("USERPROFILE", std::nullopt);
  const auto q = AIQuotaCollector::collect_all_quotas();
  ASSERT_EQ(q.size(), 4u);
  for (const auto& e : q) EXPECT_EQ(e.source, "auto");
  EXPECT_EQ(q[0].name, "Claude Code");
}

// The profile file is enough by itself, here through sessionKey. The editor state is looked for
// under HOME, so without HOME the second entry keeps "auto".
TEST(DesktopQuota, ProfileWithoutHome) {
  TempDir profile;
  ScopedEnv h("HOME", std::nullopt);
  ScopedEnv p("USERPROFILE", profile.path().string());
  write_file(profile / ".claude/.credentials.json", R"({"sessionKey":"s"})");
  const auto q = AIQuotaCollector::collect_all_quotas();
  EXPECT_EQ(q[0].name, "Claude Code (WINDOWS)");
  EXPECT_EQ(q[1].source, "auto");
}

}  // namespace
}  // namespace norvix
