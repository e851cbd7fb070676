// launch_app: trimming, the launch-name map, refused characters and the form of the `open` call.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands_runner_client.hpp"

namespace norvix::testing {
namespace {

// Sends launch_app paths to a real runner and compares the reply with the arguments a fake `open`
// recorded. Accepted paths are trimmed and mapped, then passed either as a bare path or after
// "-a". Refused paths must leave no call at all, while a failing or absent `open` must turn into
// an error reply. The fakes and the search path have to be in place before the runner starts.
TEST(CommandsLaunch, OpenGetsTheMappedTargetInTheRightForm) {
  TempHome home;
  FakeBin bin;
  bin.add("open");
  CommandRunner runner;
  struct Case {
    std::string path;
    std::vector<std::string> open_args;
    // The reply repeats the trimmed input, not the mapped target: "wt.exe" stays "wt.exe" although
    // Terminal is opened.
    std::string reply_tail;
  };
  // A path from the root goes bare unless it ends in ".app"; everything else follows "-a". That
  // ending is case-sensitive, so Old.APP goes bare, while WT.EXE still maps to Terminal. Unmapped
  // names such as explorer.exe pass unchanged, and trimming covers Unicode spaces too.
  const std::vector<Case> cases = {
      {"  wt.exe \t", {"-a", "Terminal"}, "wt.exe"},
      {"WT.EXE", {"-a", "Terminal"}, "WT.EXE"},
      {"Code.exe", {"-a", "Visual Studio Code"}, "Code.exe"},
      {"chrome.exe", {"-a", "Google Chrome"}, "chrome.exe"},
      {"spotify.exe", {"-a", "Spotify"}, "spotify.exe"},
      {"discord.exe", {"-a", "Discord"}, "discord.exe"},
      {"/Applications/Safari.app", {"-a", "/Applications/Safari.app"}, "/Applications/Safari.app"},
      {"/Users/me/notes.txt", {"/Users/me/notes.txt"}, "/Users/me/notes.txt"},
      {"/Applications/Old.APP", {"/Applications/Old.APP"}, "/Applications/Old.APP"},
      {"Safari", {"-a", "Safari"}, "Safari"},
      {"explorer.exe", {"-a", "explorer.exe"}, "explorer.exe"},
      {"C:\\Tools\\app.exe", {"-a", "C:\\Tools\\app.exe"}, "C:\\Tools\\app.exe"},
      {"/tmp/My \"App\" (1)/x's", {"/tmp/My \"App\" (1)/x's"}, "/tmp/My \"App\" (1)/x's"},
      {"\u00a0Safari\u3000", {"-a", "Safari"}, "Safari"},
  };
  std::vector<std::vector<std::string>> expected;
  for (const auto& c : cases) {
    EXPECT_EQ(runner.quiet_call("launch_app", {{"path", c.path}}),
              (Json{{"reply", "Aplicativo iniciado: " + c.reply_tail}}))
        << c.path;
    expected.push_back(c.open_args);
  }
  std::vector<std::vector<std::string>> seen;
  // On a timeout this returns the calls seen so far, and the comparison below then fails.
  for (const auto& call : wait_for_calls(bin, "open", cases.size())) seen.push_back(call.args);
  // Sorting both sides makes the order of recording irrelevant, while repeats still count:
  // Terminal is expected twice.
  std::sort(expected.begin(), expected.end());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsLaunch, RefusedPathsNeverReachOpen) {
  TempHome home;
  FakeBin bin;
  bin.add("open");
  CommandRunner runner;
  const std::string empty = "Caminho do executável não pode ser vazio";
  const std::string illegal = "Caracteres ilegais detectados no comando";
  // Trimming comes first: "  \t\n " is reported as empty although a newline inside a name is
  // illegal, and "  --args x" is refused for its leading dash, which `open` would take as an
  // option.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", empty},       {"  \t\n ", empty}, {"a;b", illegal},        {"a|b", illegal},   {"$HOME/x", illegal},
      {"a&b", illegal},  {"a<b", illegal},   {"a>b", illegal},        {"a`id`", illegal}, {"a\nb", illegal},
      {"a\rb", illegal}, {"-n", illegal},    {"  --args x", illegal},
  };
  for (const auto& [path, message] : cases) {
    EXPECT_EQ(runner.quiet_call("launch_app", {{"path", path}}), (Json{{"error", message}})) << path;
  }
  EXPECT_EQ(runner.wait_exit(), 0);
  EXPECT_TRUE(bin.calls("open").empty());
}

TEST(CommandsLaunch, WhatOpenCouldNotStartIsAFailureWithItsMessage) {
  TempHome home;
  FakeBin bin;
  // The script echoes its arguments, so the error shows which form was used and that wt.exe had
  // already become Terminal. The line end from echo is not part of the expected message.
  bin.add_script("open", "echo \"open: could not start $*\" >&2\nexit 1");
  CommandRunner runner;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Aplicativo Inexistente",
       "Falha ao iniciar aplicativo no macOS: open: could not start -a Aplicativo Inexistente"},
      {"wt.exe", "Falha ao iniciar aplicativo no macOS: open: could not start -a Terminal"},
      {"/Users/me/nada.txt", "Falha ao abrir caminho no macOS: open: could not start /Users/me/nada.txt"},
  };
  for (const auto& [path, message] : cases) {
    EXPECT_EQ(runner.quiet_call("launch_app", {{"path", path}}), (Json{{"error", message}})) << path;
  }
  EXPECT_EQ(runner.wait_exit(), 0);
  // One call per case: a failed start is not tried again in the other form.
  EXPECT_EQ(bin.calls("open").size(), cases.size());
}

TEST(CommandsLaunch, MissingOpenIsReportedForEachForm) {
  TempHome home;
  FakeBin bin(false);  // an empty folder is the whole search path: no `open` anywhere
  ScopedEnv path("PATH", bin.dir().string());
  CommandRunner runner;
  EXPECT_EQ(runner.quiet_call("launch_app", {{"path", "/Users/me/a.txt"}}),
            (Json{{"error", "Falha ao abrir caminho no macOS: No such file or directory (os error 2)"}}));
  EXPECT_EQ(runner.quiet_call("launch_app", {{"path", "wt.exe"}}),
            (Json{{"error", "Falha ao iniciar aplicativo no macOS: No such file or directory (os error 2)"}}));
  EXPECT_EQ(runner.wait_exit(), 0);
}

}  // namespace
}  // namespace norvix::testing
