// The contributions command body: user-name rules, the curl call and the nine-by-four grid.
#include <gtest/gtest.h>

#include "config/config.hpp"
#include "lib/contributions.hpp"
#include "support/harness.hpp"
#include "support/settings.hpp"

namespace norvix {
namespace {

using testing::FakeBin;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TempHome;
using Grid = std::vector<std::vector<uint32_t>>;

// Nine weeks of four days, 36 cells. This is also the grid expected for a reply that cannot be
// used.
Grid zeros() {
  return Grid(9, std::vector<uint32_t>(4, 0));
}

// {"contributions":[{"date":..,"count":..,"level":1},...]} with levels 1..n (mod 5 when asked).
std::string days(int n, bool with_total = false) {
  // The leading "years" member is one the parser has to pass over without failing.
  std::string s = R"({"years":[{"year":"2024","total":3}],)";
  // A second number sits beside lastYear, so a total of 321 shows that the right key was read.
  if (with_total) s += R"("total":{"lastYear":321,"2024":5},)";
  s += R"("contributions":[)";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) s += ",";
    // Each level equals its day number and is not wrapped, so a cell in the grid tells which day
    // it came from; days(400) ends with level 400.
    s += R"({"date":"2024-01-01","count":3,"level":)" + std::to_string(i) + "}";
  }
  return s + "]}";
}

// Builds 36 consecutive levels, row by row. With first = 365 the last cell is 365 + 32 + 3 = 400,
// which is what the last 36 of 400 days must give; for 40 days the start is 5.
Grid levels_from(uint32_t first) {
  Grid g;
  for (uint32_t w = 0; w < 9; ++w)
    g.push_back({first + 4 * w, first + 4 * w + 1, first + 4 * w + 2, first + 4 * w + 3});
  return g;
}

// A cleaned value of nullopt means the name is refused.
struct NameCase {
  const char* raw;
  std::optional<std::string> cleaned;
};

// White space is trimmed, then leading at signs are dropped, and what remains must be one or more
// ASCII letters, digits or hyphens. There is no second trim: "@ user" leaves " user", whose space
// is refused. An at sign further in, as in "user@x", is refused too.
TEST(DesktopContributions, NameRules) {
  const std::vector<NameCase> cases = {
      {"  @@user-1 \t", "user-1"}, {"octocat", "octocat"},  {"---", "---"},           {"A9z", "A9z"},
      {"@", std::nullopt},         {"@@@", std::nullopt},   {"@ user", std::nullopt}, {"user_1", std::nullopt},
      {"user.1", std::nullopt},    {"us er", std::nullopt}, {"josé", std::nullopt},   {"", std::nullopt},
      {"user@x", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(contributions::clean_username(c.raw), c.cleaned);
  }
}

// A reply body as curl would print it, with the total and grid expected from it.
struct ReplyCase {
  const char* label;
  std::string body;
  uint32_t total;
  Grid weeks;
};

// Parsing is all or nothing: one bad day also discards a good total, so lastYear 9 comes out as 0.
// A null total or a missing lastYear is no error and leaves the levels in use. In the array form
// members go by position, so [[120],[[7]]] reads as total 120 and one day of level 7. The level
// 4294967296 is 2^32, one more than uint32_t holds.
TEST(DesktopContributions, ReplyToGrid) {
  // Fewer than 36 days fill the grid from the front and the rest stays zero, so ten days end in
  // the middle of the third row.
  Grid ten = zeros();
  ten[0] = {1, 2, 3, 4};
  ten[1] = {5, 6, 7, 8};
  ten[2] = {9, 10, 0, 0};
  Grid seven = zeros();
  seven[0] = {7, 0, 0, 0};
  const std::vector<ReplyCase> cases = {
      {"empty object", "{}", 0, zeros()},
      {"total only", R"({"total":{"lastYear":120}})", 120, zeros()},
      {"400 days keep the last 36", days(400, true), 321, levels_from(365)},
      {"40 days", days(40), 0, levels_from(5)},
      {"36 days", days(36), 0, levels_from(1)},
      {"10 days", days(10), 0, ten},
      {"level taken as it comes", R"({"contributions":[{"level":7}]})", 0, seven},
      {"total null, levels still used", R"({"total":null,"contributions":[{"level":7}]})", 0, seven},
      {"total without lastYear", R"({"total":{},"contributions":[{"level":7}]})", 0, seven},
      {"array forms", R"([[120],[[7]]])", 120, seven},
      {"white space around", " \n {\"total\":{\"lastYear\":5}} \r\n", 5, zeros()},
      {"day without level", R"({"total":{"lastYear":9},"contributions":[{"level":1},{"count":2}]})", 0, zeros()},
      {"level null", R"({"total":{"lastYear":9},"contributions":[{"level":null}]})", 0, zeros()},
      {"level negative", R"({"total":{"lastYear":9},"contributions":[{"level":-1}]})", 0, zeros()},
      {"level fraction", R"({"total":{"lastYear":9},"contributions":[{"level":2.5}]})", 0, zeros()},
      {"level too large", R"({"total":{"lastYear":9},"contributions":[{"level":4294967296}]})", 0, zeros()},
      {"total repeated", R"({"total":{"lastYear":9},"total":{"lastYear":9}})", 0, zeros()},
      {"trailing text", R"({"total":{"lastYear":9}} x)", 0, zeros()},
      {"contributions not an array", R"({"total":{"lastYear":9},"contributions":{}})", 0, zeros()},
      {"HTML error page", "<html><body>502 Bad Gateway</body></html>", 0, zeros()},
      {"empty", "", 0, zeros()},
      {"invalid UTF-8", "\xFF{}", 0, zeros()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto p = contributions::build_payload(c.body, "user");
    EXPECT_EQ(p.total_contributions, c.total);
    EXPECT_EQ(p.weeks, c.weeks);
    // The name is carried over even when the body is unusable.
    EXPECT_EQ(p.username, "user");
  }
  // Pins the key order and the nested arrays of the JSON form, including the zero rows after a
  // single day.
  EXPECT_EQ(json::to_compact(
                contributions::build_payload(R"({"total":{"lastYear":3},"contributions":[{"level":2}]})", "u-1")),
            R"({"total_contributions":3,"weeks":[[2,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0],)"
            R"([0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]],"username":"u-1"})");
}

// The exact argument list, order included. The options keep curl quiet except for errors, follow
// redirects and stop it after ten seconds. The base address comes from the settings, so the test
// follows whatever is configured there.
std::vector<std::string> curl_args(const std::string& name) {
  return {"-sSL", "--max-time", "10", settings::get().contributions_api_url + "/v4/" + name + "?y=last"};
}

// Saves default settings with only the user name replaced; nullopt writes a file without a name.
// ASSERT_TRUE needs a void function and leaves only this helper, so the calling test runs on after
// a failed save.
void save_config_username(std::optional<std::string> name) {
  AppConfig c = AppConfig::default_config();
  c.github_username = std::move(name);
  ASSERT_TRUE(ConfigService::save(c).ok());
}

// Status 28 is curl's timeout. The body is complete in both passes and must be used in both.
TEST(DesktopContributions, CurlCallAndReply) {
  TempHome home;
  for (int exit_code : {0, 28}) {
    // A new fake for each pass starts with no recorded calls; the check for exactly one call
    // depends on that.
    FakeBin bin;
    bin.add("curl", R"({"total":{"lastYear":42},"contributions":[{"level":3}]})", exit_code);
    const auto r = get_github_contributions(std::string(" @@user-1 "));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->username, "user-1");
    EXPECT_EQ(r->total_contributions, 42u);  // the exit status is not looked at
    EXPECT_EQ(r->weeks[0], (std::vector<uint32_t>{3, 0, 0, 0}));
    const auto calls = bin.calls("curl");
    ASSERT_EQ(calls.size(), 1u);
    // The raw argument was " @@user-1 ", so this shows the name is cleaned before it goes into the
    // address.
    EXPECT_EQ(calls[0].args, curl_args("user-1"));
  }
}

// Inputs for choosing a name, and the name curl should be asked for.
struct ChoiceCase {
  const char* label;
  std::optional<std::string> argument;
  // False means no settings file at all, which differs from a file written with no name in it.
  bool write_config;
  std::optional<std::string> configured;
  std::optional<std::string> asked;  // nullopt: the call fails with the name error and curl never runs
};

// A non-blank argument decides alone: if it is invalid the call fails and "bob" is not tried. A
// null or blank argument moves on to the configured name. The built-in default is used only when
// that name is absent; an empty or blank one is an error.
TEST(DesktopContributions, ChoosingTheUser) {
  const std::string fallback = settings::get().default_github_username;
  const std::vector<ChoiceCase> cases = {
      {"argument wins", std::string("alice"), true, std::string("bob"), "alice"},
      {"null argument reads the settings", std::nullopt, true, std::string("bob"), "bob"},
      {"blank argument reads the settings", std::string(" \t "), true, std::string("@bob"), "bob"},
      {"empty argument reads the settings", std::string(""), true, std::string("bob"), "bob"},
      {"setting absent: built-in default", std::nullopt, true, std::nullopt, fallback},
      {"no settings file: built-in default", std::nullopt, false, std::nullopt, fallback},
      {"setting empty: fails, default not tried", std::nullopt, true, std::string(""), std::nullopt},
      {"setting blank: fails", std::string(" "), true, std::string("  "), std::nullopt},
      {"invalid argument", std::string("@ user"), true, std::string("bob"), std::nullopt},
      {"accented argument", std::string("josé"), true, std::string("bob"), std::nullopt},
      {"only at signs", std::string("@@"), true, std::string("bob"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempHome home;
    if (c.write_config) save_config_username(c.configured);
    FakeBin bin;
    // An empty reply is enough, since only the name matters here. It also explains the zero total
    // and zero grid expected below.
    bin.add("curl", "");
    const auto r = get_github_contributions(c.argument);
    const auto calls = bin.calls("curl");
    if (!c.asked) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), "Nome de usuário GitHub inválido");
      EXPECT_TRUE(calls.empty());
      // A failed result holds no payload, so the checks that read it have to be skipped.
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->username, *c.asked);
    EXPECT_EQ(r->total_contributions, 0u);
    EXPECT_EQ(r->weeks, zeros());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, curl_args(*c.asked));
  }
}

// PATH names an empty folder, so curl cannot be started. That is reported as an error, unlike a
// non-zero exit or an unusable reply, which both still yield a payload.
TEST(DesktopContributions, CurlMissing) {
  TempHome home;
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  const auto r = get_github_contributions(std::string("octocat"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Erro ao consultar curl: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace norvix
