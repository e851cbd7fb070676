// The asynchronous commands through the runner, with the contributions request against a fake curl.
#include <gtest/gtest.h>

#include "commands_runner_client.hpp"

namespace norvix::testing {
namespace {

// Runs get_github_contributions in a real runner process and checks both its closing line and the
// arguments a fake curl recorded. The home, the fake folder and any search path are set up before
// the runner, because the child takes its environment at start. A usable name leads to one curl
// call and a reply, a refused name to an error and no call.
const char* kApi = "https://contributions.test";

// Builds the expected weeks: nine rows of four levels, padded with zeros. Ten levels
// 1,2,3,4,1,2,3,4,1,2 become [1,2,3,4], [1,2,3,4], [1,2,0,0] and six rows of zeros.
Json grid(std::vector<uint32_t> levels) {
  Json weeks = Json::array();
  // The last index read below is 8 * 4 + 3 = 35, so shorter lists must grow to 36 first.
  levels.resize(36, 0);
  for (size_t w = 0; w < 9; ++w)
    weeks.push_back(Json::array({levels[w * 4], levels[w * 4 + 1], levels[w * 4 + 2], levels[w * 4 + 3]}));
  return weeks;
}

// Returns text, not Json, because it is spliced into a raw body. Levels cycle from 1 to 4, so ten
// days end in 1, 2.
std::string days(size_t count) {
  Json list = Json::array();
  for (size_t i = 0; i < count; ++i) list.push_back({{"date", "d"}, {"count", i}, {"level", (i % 4) + 1}});
  return list.dump();
}

TEST(CommandsAsync, ContributionsAskTheServiceForTheCleanedName) {
  TempHome home;
  FakeBin bin;
  bin.add("curl", R"({"total":{"lastYear":321,"2024":1},"contributions":)" + days(10) + "}");
  CommandRunner runner(
      {"--set", std::string("CONTRIBUTIONS_API_URL=") + kApi, "--set", "DEFAULT_GITHUB_USERNAME=builtin"});
  const Answer a = runner.call("get_github_contributions", {{"username", "  @@octo-cat \t"}});
  EXPECT_TRUE(a.events.empty());
  EXPECT_EQ(a.last, (Json{{"reply",
                           {{"total_contributions", 321},
                            {"weeks", grid({1, 2, 3, 4, 1, 2, 3, 4, 1, 2})},
                            {"username", "octo-cat"}}}}));
  const auto calls = bin.calls("curl");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args,
            (std::vector<std::string>{"-sSL", "--max-time", "10", std::string(kApi) + "/v4/octo-cat?y=last"}));
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsAsync, ContributionsNameSources) {
  TempHome home;
  FakeBin bin;
  bin.add("curl", "");  // no network: zeros, never an error
  CommandRunner runner(
      {"--set", std::string("CONTRIBUTIONS_API_URL=") + kApi, "--set", "DEFAULT_GITHUB_USERNAME=builtin"});
  Json config = runner.quiet_call("load_config")["reply"];
  auto set_configured = [&](const Json& value) {
    config["github_username"] = value;
    runner.call("save_config", {{"config", config}});
  };
  const std::string invalid = "Nome de usuário GitHub inválido";
  struct Case {
    const char* name;
    Json configured;
    Json args;
    std::string asked;  // the name in the address, or empty when refused
  };
  // A null, missing or blank argument falls back to the setting, and a null setting to the
  // built-in name. A blank setting is refused instead, and "@" counts as a given name, so it does
  // not fall back either.
  const std::vector<Case> cases = {
      {"argument wins", "cfg", {{"username", "arg-user"}}, "arg-user"},
      {"null argument: settings", "cfg", {{"username", nullptr}}, "cfg"},
      {"missing argument: settings", " @cfg ", Json::object(), "cfg"},
      {"blank argument: settings", "cfg", {{"username", " \t "}}, "cfg"},
      {"empty argument: settings", "cfg", {{"username", ""}}, "cfg"},
      {"setting null: built-in default", nullptr, Json::object(), "builtin"},
      {"setting blank: refused", "  ", Json::object(), ""},
      {"lone at sign", "cfg", {{"username", "@"}}, ""},
      {"at sign, blank, name", "cfg", {{"username", "@ octo"}}, ""},
      {"underscore", "cfg", {{"username", "octo_cat"}}, ""},
      {"accented letter", "cfg", {{"username", "josé"}}, ""},
  };
  size_t expected_calls = 0;
  for (const auto& c : cases) {
    set_configured(c.configured);
    const Json last = runner.quiet_call("get_github_contributions", c.args);
    if (c.asked.empty()) {
      EXPECT_EQ(last, (Json{{"error", invalid}})) << c.name;
    } else {
      ++expected_calls;
      EXPECT_EQ(last, (Json{{"reply", {{"total_contributions", 0}, {"weeks", grid({})}, {"username", c.asked}}}}))
          << c.name;
      const auto calls = bin.calls("curl");
      ASSERT_EQ(calls.size(), expected_calls) << c.name;
      EXPECT_EQ(calls.back().args.back(), std::string(kApi) + "/v4/" + c.asked + "?y=last") << c.name;
    }
  }
  // The refused cases come last and make no count check in the loop, so a curl started for one of
  // them shows only here.
  EXPECT_EQ(bin.calls("curl").size(), expected_calls);
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsAsync, ContributionsWithoutCurl) {
  TempHome home;
  FakeBin bin(false);
  // With this folder as the whole search path curl cannot start, which is an error, unlike a curl
  // that prints nothing.
  ScopedEnv path("PATH", bin.dir().string());
  CommandRunner runner;
  EXPECT_EQ(runner.quiet_call("get_github_contributions", {{"username", "octocat"}}),
            (Json{{"error", "Erro ao consultar curl: No such file or directory (os error 2)"}}));
  EXPECT_EQ(runner.wait_exit(), 0);
}

}  // namespace
}  // namespace norvix::testing
